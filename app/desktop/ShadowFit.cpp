/*
 * Computes the light's matrix from a sphere around the camera's view slice, snapped in light
 * space, with a depth range stretched to the casters. No state is kept between calls: steadiness
 * comes from rounding the radius first and deriving the snapping step from it.
 */
#include "app/desktop/ShadowFit.h"

#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace desktop {

std::optional<ShadowFit> ShadowFit::fit(const engine::Camera& camera, const engine::Vector3& lightDirection,
                                        float distance, int resolution,
                                        const std::optional<engine::Bounds>& casters) {
    const float length = glm::length(lightDirection);
    // The negated comparison also refuses a length that is NaN.
    if (!(length > 1e-6f) || resolution <= 0) return std::nullopt;
    const engine::Vector3 dir = lightDirection / length;

    const float nearZ = std::max(camera.nearClipPlane, 1e-3f);
    // Keeps the slice from collapsing when the distance is zero or lies before the near plane.
    const float farZ = std::max(std::min(camera.farClipPlane, distance), nearZ + 1e-3f);
    engine::Vector3 corners[8];
    engine::Vector3 centre(0);
    for (int i = 0; i < 8; ++i) {
        const engine::Vector3 vp((i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? farZ : nearZ);
        corners[i] = camera.viewportToWorldPoint(vp);
        centre += corners[i];
    }
    centre /= 8.0f;
    float radius = 0;
    for (const engine::Vector3& c : corners) radius = std::max(radius, glm::distance(c, centre));
    // Whole sixteenths of a unit: floating-point noise in the corners never changes the size.
    radius = std::ceil(radius * 16.0f) / 16.0f;

    // The light's view: a rotation only (left-handed, looking along `dir`).
    const engine::Vector3 up = std::abs(dir.y) > 0.99f ? engine::Vector3(0, 0, 1) : engine::Vector3(0, 1, 0);
    // With the eye at the origin, the texel grid stays put in the world while the camera moves.
    const engine::Matrix4x4 view = glm::lookAtLH(engine::Vector3(0), dir, up);

    engine::Vector3 c(view * engine::Vector4(centre, 1.0f));
    // With radius 16 and 1024 texels a step is 0.03125, so a centre at 1.05 snaps to 33 steps,
    // 1.03125.
    const float texel = 2.0f * radius / static_cast<float>(resolution);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;

    // Casters extend only the near side, as anything beyond the sphere cannot shadow what is
    // inside it.
    float zNear = c.z - radius, zFar = c.z + radius;
    if (casters) {
        const engine::Vector3 lo = casters->min(), hi = casters->max();
        for (int i = 0; i < 8; ++i) {
            const engine::Vector3 p((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
            zNear = std::min(zNear, (view * engine::Vector4(p, 1.0f)).z);
        }
    }
    zNear -= 0.5f;  // a margin so that the nearest caster's front is not clipped

    ShadowFit out;
    out.texelSize = texel;
    out.depthRange = zFar - zNear;
    out.viewProjection =
        glm::orthoLH_ZO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, zNear, zFar) * view;
    return out;
}

}  // namespace desktop
