#pragma once
// A persistent singleton component: the first copy registers itself and its whole scene object is
// made persistent (it survives every later scene load); a copy met later destroys its whole scene
// object at once, with all other components on it. `T::instance()` finds the registered copy.
//
//   class Dispatcher : public Telvo::SingletonDontDestroy<Dispatcher> { ... };

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "framework/core/SingletonLifetime.h"

namespace Telvo {

template <class T>
class SingletonDontDestroy : public engine::Component {
public:
    // The registered component, or nullptr. Empty for good once the application has begun to
    // quit. When nothing is registered, the loaded scenes are searched for an active, enabled T
    // (the first found), which is then registered; nothing is reported when there is none.
    [[nodiscard]] static T* instance() {
        if (isQuitting()) return nullptr;
        if (!_instance) {
            if (engine::Runtime* rt = engine::Runtime::currentOrNull())
                _instance.reset(rt->findObjectOfType<T>());
        }
        return _instance.get();
    }

    // Creation step: the first copy registers itself and becomes persistent; any other copy
    // destroys its whole scene object at once. A copy that an earlier lookup already registered
    // stays registered and is made persistent too: it is the first copy, and it must survive the
    // next scene load like one.
    void awake() override {
        T* self = static_cast<T*>(this);
        if (_instance && _instance.get() != self) {
            engine::destroyImmediate(&sceneObject());
            return;
        }
        _instance.reset(self);
        sceneObject().setPersistent();
    }

    // Quit step: from now on `instance()` is empty.
    void onApplicationQuit() override { markQuitting(); }

    // Destruction step; does nothing here. Subclasses that override it call this version.
    void onDestroy() override {}

protected:
    SingletonDontDestroy() = default;

private:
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
    static void resetState() {
        _isDestroyed = false;
        _instance.reset();
    }

    inline static engine::Ref<T> _instance;
    inline static bool _isDestroyed = false;
};

}  // namespace Telvo
