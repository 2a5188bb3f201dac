/*
 * Works out the rotation a world text is drawn with and keeps the text listed in RenderWorld while
 * it is enabled. Without faceCamera, or without a camera, the transform's own rotation is used.
 */
#include "engine/render/WorldText.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"

namespace engine {

WorldText::WorldText() = default;
WorldText::~WorldText() = default;

Quaternion WorldText::facingRotation(const Camera* camera) const {
    const Transform& t = transform();
    if (!faceCamera || !camera) return t.rotation();
    // The text reads from its back side along +Z, so +Z points away from the camera.
    Vector3 away = t.position() - camera->transform().position();
    // Dropping the height keeps the text upright: a camera at (0, 5, -10) and a text at the origin
    // give (0, 0, 10), plain +Z.
    away.y = 0;
    // A camera straight above or below leaves no horizontal direction to normalise, so the
    // transform's rotation stands in.
    if (math::sqrMagnitude(away) < 1e-12f) return t.rotation();
    return math::lookRotation(math::normalized(away), math::kUp);
}

void WorldText::onEnable() { RenderWorld::current().add(this); }

void WorldText::onDisable() {
    if (RenderWorld* w = RenderWorld::find()) w->remove(this);
}

void WorldText::reflect(TypeBuilder<WorldText>& t) {
    t.field("text", &WorldText::text)
        .field("fontSize", &WorldText::fontSize)
        .field("characterSize", &WorldText::characterSize)
        .field("color", &WorldText::color)
        .field("alignment", &WorldText::alignment)
        .field("faceCamera", &WorldText::faceCamera)
        .field("font", &WorldText::font)
        .field("sortingOrder", &WorldText::sortingOrder);
}

ENGINE_TYPE(WorldText, Component)

}  // namespace engine
