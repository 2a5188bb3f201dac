#pragma once
// A scene-scoped singleton component: `T::instance()` finds the registered copy, and a surplus
// copy removes its own component in its creation step (its scene object stays). It lives and dies
// with its scene; each scene brings its own copy. The base never creates a component.
//
//   class GameManager : public Telvo::BaseSingleton<GameManager> { ... };
//   if (GameManager* gm = GameManager::instance()) gm->...;

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "framework/core/SingletonLifetime.h"

namespace Telvo {

template <class T>
class BaseSingleton : public engine::Component {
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

    // Creation step: the first copy registers itself; a copy that is already registered (found
    // by an earlier lookup) stays; any other copy destroys its own component at once.
    void awake() override {
        T* self = static_cast<T*>(this);
        if (!_instance) {
            _instance.reset(self);
            return;
        }
        if (_instance.get() == self) return;
        engine::destroyImmediate(this);
    }

    // Quit step: from now on `instance()` is empty.
    void onApplicationQuit() override { markQuitting(); }

protected:
    BaseSingleton() = default;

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
