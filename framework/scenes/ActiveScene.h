#pragma once
// A scene shown (or being loaded) by the scene manager, with the transition that covers it.

#include "framework/scenes/ISceneTransition.h"

#include <memory>
#include <string>

namespace Telvo {

struct ActiveScene {
    std::string sceneName;
    std::shared_ptr<ISceneTransition> transition;

    ActiveScene() = default;
    ActiveScene(std::string name, std::shared_ptr<ISceneTransition> t)
        : sceneName(std::move(name)), transition(std::move(t)) {}
};

}  // namespace Telvo
