/*
 * Enters an enabled Light in the current RenderWorld and removes it when disabled; the fields are
 * bound by name for loading and saving, along with the values of the two enums.
 */
#include "engine/render/Light.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Light::Light() = default;
Light::~Light() = default;

void Light::onEnable() { RenderWorld::current().add(this); }

void Light::onDisable() {
    // find() can give null, in which case there is no list to leave, so disabling without a world
    // does nothing.
    if (RenderWorld* w = RenderWorld::find()) w->remove(this);
}

void Light::reflect(TypeBuilder<Light>& t) {
    t.field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle)
        .field("shadows", &Light::shadows)
        .field("shadowStrength", &Light::shadowStrength)
        .field("shadowBias", &Light::shadowBias)
        .field("shadowNormalBias", &Light::shadowNormalBias)
        .field("cullingMask", &Light::cullingMask);
}

ENGINE_TYPE(Light, Component)
ENGINE_ENUM(LightType, LightType::Spot, LightType::Directional, LightType::Point)
ENGINE_ENUM(LightShadows, LightShadows::None, LightShadows::Hard, LightShadows::Soft)

}  // namespace engine
