/*
 * Converts a horizontal view angle and size into the vertical values the engine camera takes.
 * Enabling and the setters go through refresh, which finds the camera; update calls adjust
 * directly once the aspect differs from the recorded one.
 */
#include "framework/cameras/HorizontalCamera.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

#include <cmath>

namespace Telvo {

HorizontalCamera::HorizontalCamera() = default;
HorizontalCamera::~HorizontalCamera() = default;

void HorizontalCamera::setFieldOfView(float degrees) {
    if (degrees == m_fieldOfView) return;
    m_fieldOfView = degrees;
    refresh();
}

void HorizontalCamera::setOrthographicSize(float size) {
    if (size == m_orthographicSize) return;
    m_orthographicSize = size;
    refresh();
}

void HorizontalCamera::onEnable() { refresh(); }

void HorizontalCamera::update() {
    // Without a camera this does nothing; only refresh looks one up, so its warning does not
    // repeat every frame.
    if (engine::Camera* c = m_camera.get(); c && c->aspect() != lastAspect) adjust(c->aspect());
}

void HorizontalCamera::refresh() {
    if (!m_camera) m_camera.reset(getComponent<engine::Camera>());
    engine::Camera* c = m_camera.get();
    if (!c) {
        engine::Log::warningFormat(
            "[HorizontalCamera::refresh] '{0}' has no Camera: set m_camera or add a Camera to the object",
            sceneObject().name());
        return;
    }
    adjust(c->aspect());
}

void HorizontalCamera::adjust(float aspect) {
    // Stored before the check below, so an unchanged aspect of 0 does not bring update back here
    // each frame.
    lastAspect = aspect;
    // The negated test also turns away NaN, ahead of both divisions by aspect.
    if (!(aspect > 0)) return;  // a camera without pixels has no shape to keep
    const float halfHorizontal = m_fieldOfView * 0.5f * engine::math::kDeg2Rad;
    // Half-angle tangents scale with the aspect, angles do not: 60 degrees at aspect 2 gives about
    // 32.2, not 30.
    const float vertical = 2.0f * std::atan(std::tan(halfHorizontal) / aspect) * engine::math::kRad2Deg;
    engine::Camera& c = *m_camera;
    c.fieldOfView = engine::math::clamp(vertical, _fovMinMax.x, _fovMinMax.y);
    c.orthographicSize = m_orthographicSize / aspect;
}

void HorizontalCamera::reflect(engine::TypeBuilder<HorizontalCamera>& t) {
    t.field("m_camera", &HorizontalCamera::m_camera)
        .field("lastAspect", &HorizontalCamera::lastAspect)
        .field("m_fieldOfView", &HorizontalCamera::m_fieldOfView)
        .field("m_orthographicSize", &HorizontalCamera::m_orthographicSize)
        .field("_fovMinMax", &HorizontalCamera::_fovMinMax);
}

ENGINE_TYPE(HorizontalCamera, engine::Component)

}  // namespace Telvo
