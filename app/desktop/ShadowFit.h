#pragma once
// Where the shadow map of a directional light looks: an orthographic view along the light that
// covers the part of a camera's view up to a shadow distance. The covered square is the bounding
// sphere of that part, so it keeps its size while the camera turns, and its centre moves in whole
// shadow-map texels, so shadow edges do not crawl while the camera moves. Its depth range reaches
// back toward the light far enough to hold every caster, even one outside the view.
// Knows nothing of OpenGL.

#include "engine/math/Geometry.h"
#include "engine/math/Math.h"

#include <optional>

namespace engine {
class Camera;
}

namespace desktop {

struct ShadowFit {
    // World -> shadow clip space: x and y in -1..1 across the map, depth 0..1 from the light.
    engine::Matrix4x4 viewProjection{1};
    // World size of one shadow-map texel (for biases that grow with it).
    float texelSize = 0;
    // World length of the depth range 0..1 (to turn a bias in units into depth).
    float depthRange = 1;

    // `lightDirection`: the way the light travels (need not be normalised). `casters`: the world
    // bounds of everything that casts, when known. Nullopt when the light direction is zero.
    [[nodiscard]] static std::optional<ShadowFit> fit(const engine::Camera& camera,
                                                      const engine::Vector3& lightDirection, float distance,
                                                      int resolution, const std::optional<engine::Bounds>& casters);
};

}  // namespace desktop
