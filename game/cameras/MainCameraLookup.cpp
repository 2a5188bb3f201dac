/*
 * Tries three sources in turn and returns the first camera found; callers must be ready for null.
 */
#include "game/cameras/MainCameraLookup.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

engine::Camera* findMainCamera(const engine::Component& self) {
    if (engine::Camera* main = engine::Camera::main()) return main;
    for (engine::Camera* c : engine::findObjectsOfType<engine::Camera>(true))
        if (c->compareTag("MainCamera")) return c;
    return self.getComponent<engine::Camera>();
}
