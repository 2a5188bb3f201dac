#pragma once
// The class-level state that both singleton bases keep for each concrete T: the registered
// component and the quit flag, and the lookup that `T::instance()` performs.

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "framework/core/SingletonLifetime.h"

namespace Telvo {

template <class T>
class SingletonState {
public:
    // The registered component, or nullptr. Empty for good once the application has begun to
    // quit. When nothing is registered, the loaded scenes are searched for an active T (the
    // first found), which is then registered; nothing is reported when there is none.
    [[nodiscard]] static T* instance() {
        if (isQuitting()) return nullptr;
        if (!_instance) {
            if (engine::Runtime* rt = engine::Runtime::currentOrNull())
                _instance.reset(rt->findObjectOfType<T>());
        }
        return _instance.get();
    }
    // The registration as it stands, without a lookup (a destroyed component reads empty).
    [[nodiscard]] static T* registered() { return _instance.get(); }
    static void registerComponent(T* component) { _instance.reset(component); }

    static bool isQuitting() {
        if (_isDestroyed) return true;
        // Quitting begins before the quit steps reach every component; no manager is handed out
        // from that moment on.
        engine::Runtime* rt = engine::Runtime::currentOrNull();
        return rt && rt->isQuitting();
    }
    static void markQuitting() {
        _isDestroyed = true;
        SingletonLifetime::resetAtRuntimeEnd(&resetState);
    }

private:
    static void resetState() {
        _isDestroyed = false;
        _instance.reset();
    }

    inline static engine::Ref<T> _instance;
    inline static bool _isDestroyed = false;
};

}  // namespace Telvo
