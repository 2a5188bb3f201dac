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
#include "framework/core/SingletonState.h"

namespace Telvo {

template <class T>
class BaseSingleton : public engine::Component {
public:
    // The registered component, or nullptr (see SingletonState::instance).
    [[nodiscard]] static T* instance() { return SingletonState<T>::instance(); }

    // Creation step: the first copy registers itself; a copy that is already registered (found
    // by an earlier lookup) stays; any other copy destroys its own component at once.
    void awake() override {
        T* self = static_cast<T*>(this);
        T* current = SingletonState<T>::registered();
        if (!current) {
            SingletonState<T>::registerComponent(self);
            return;
        }
        if (current == self) return;
        engine::destroyImmediate(this);
    }

    // Quit step: from now on `instance()` is empty.
    void onApplicationQuit() override { SingletonState<T>::markQuitting(); }

protected:
    BaseSingleton() = default;
};

}  // namespace Telvo
