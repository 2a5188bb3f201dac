#pragma once
// The scene's main camera as the game's camera components see it.

#include "engine/render/Camera.h"

namespace engine {
class Component;
}

// The enabled main camera; while a scene is still being created (its cameras not yet enabled),
// the first camera on an object tagged "MainCamera"; else a camera on `self`'s own object.
[[nodiscard]] engine::Camera* findMainCamera(const engine::Component& self);
