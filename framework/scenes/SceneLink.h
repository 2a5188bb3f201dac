#pragma once
// Lets scene content drive the scene manager: a button's click (or a timer) replaces the scene,
// or adds or removes an additive one, without code of its own.
//
//   {"type": "SceneLink", "id": 9, "fields": {"sceneName": "Shop", "transitionInDuration": 0.4}}
//   {"type": "Button", "fields": {"onClick": [{"target": {"$ref": 9}, "method": "push"}]}}

#include "engine/core/Component.h"

#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

class SceneLink : public engine::Component {
public:
    std::string sceneName;
    // The fade of a push, in seconds.
    float transitionInDuration = 0.3f;
    float transitionOutDuration = 0.3f;
    float waitForSecAfterTransitionIn = 0;
    // When >= 0, push() runs by itself that many seconds after the link starts.
    float autoPushAfter = -1;

    // Replaces the current scene by `sceneName` behind a fade with the loading bar.
    void push();
    // Loads `sceneName` additively; unload() removes it again.
    void add();
    void unload();

    void start() override;

    static void reflect(engine::TypeBuilder<SceneLink>& t);

private:
    engine::Routine pushLater(float seconds);
};

}  // namespace Telvo
