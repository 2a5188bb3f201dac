#pragma once
// Where a building's close-up camera stands: worked out from the bounds of what is drawn of the
// building, whatever its meshes, so that the view shows all of it from outside. The camera looks
// the way the play view does (toward world -Z, from above), far enough back that the building's
// bounding sphere fits the narrower side of the view; a place inside a solid collider or under the
// ground is given up for a steeper, then a farther one.
//
//   const engine::Bounds b = CloseUpFraming::drawnBounds(site, {pad});
//   CloseUpFraming::place(*buildingCam, b);  // keeps an authored pose that already shows b

#include "engine/math/Geometry.h"
#include "engine/math/Math.h"
#include "engine/vcam/CameraPose.h"

#include <vector>

namespace engine {
class SceneObject;
class VirtualCamera;
}  // namespace engine

namespace CloseUpFraming {

// The pitch of a placed close-up (degrees below the horizon) and how much room is left around
// the building's bounding sphere.
inline constexpr float kPitchDegrees = 45.0f;
inline constexpr float kMargin = 1.15f;
// How near a solid collider a camera may stand.
inline constexpr float kClearance = 0.3f;

// The union of the world bounds of the mesh renderers under `root` (active ones), leaving out the
// objects in `skip` and their children, and every object that carries a virtual camera.
[[nodiscard]] engine::Bounds drawnBounds(engine::SceneObject& root, const std::vector<engine::SceneObject*>& skip = {});

// Whether all eight corners of `b` lie in the view of `pose` (aspect width / height, near plane).
[[nodiscard]] bool shows(const engine::CameraPose& pose, float aspect, float nearPlane, const engine::Bounds& b);

// Whether `p` lies within kClearance of a solid (non-trigger) collider, or has something solid
// straight above it (it is under the ground or under a roof).
[[nodiscard]] bool blocked(const engine::Vector3& p);

// The pose that shows `b` from outside, seen through a vertical field of view `fov` (degrees).
[[nodiscard]] engine::CameraPose frame(const engine::Bounds& b, float fov, float aspect);

// The aspect of the main camera's view (the screen's when there is no main camera).
[[nodiscard]] float viewAspect();

// Leaves `camera` where it stands when that already shows `b` from a free place; otherwise moves
// it to frame(b). Either way it follows and looks at nothing afterwards: the close-up holds still.
void place(engine::VirtualCamera& camera, const engine::Bounds& b);

}  // namespace CloseUpFraming
