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
#include "framework/core/SingletonState.h"

namespace Telvo {

template <class T>
class SingletonDontDestroy : public engine::Component {
public:
    // The registered component, or nullptr (see SingletonState::instance).
    [[nodiscard]] static T* instance() { return SingletonState<T>::instance(); }

    // Creation step: the first copy registers itself and becomes persistent; any other copy
    // destroys its whole scene object at once. A copy that an earlier lookup already registered
    // stays registered and is made persistent too: it is the first copy, and it must survive the
    // next scene load like one.
    void awake() override {
        T* self = static_cast<T*>(this);
        T* current = SingletonState<T>::registered();
        if (current && current != self) {
            engine::destroyImmediate(&sceneObject());
            return;
        }
        SingletonState<T>::registerComponent(self);
        sceneObject().setPersistent();
    }

    // Quit step: from now on `instance()` is empty.
    void onApplicationQuit() override { SingletonState<T>::markQuitting(); }

    // Destruction step; does nothing here. Subclasses that override it call this version.
    void onDestroy() override {}

protected:
    SingletonDontDestroy() = default;
};

}  // namespace Telvo
