/*
 * Forwards random picks to RandomExtensions and changes single coordinates of a world position
 * through one shared helper.
 */
#include "framework/core/TelvoExtensions.h"

#include "engine/core/Transform.h"
#include "framework/core/RandomExtensions.h"

namespace Telvo {

float TelvoExtensions::random(const engine::Vector2& v) { return RandomExtensions::randomBetweenXY(v); }

namespace {
// Axis 0, 1 or 2 selects x, y or z. The whole position is read and written back, so the other two
// coordinates keep their values.
float setAxis(engine::Transform& transform, int axis, float value) {
    engine::Vector3 p = transform.position();
    const float previous = p[axis];
    p[axis] = value;
    transform.setPosition(p);
    return previous;
}
}  // namespace

float TelvoExtensions::setX(engine::Transform& transform, float x) { return setAxis(transform, 0, x); }
float TelvoExtensions::setY(engine::Transform& transform, float y) { return setAxis(transform, 1, y); }
float TelvoExtensions::setZ(engine::Transform& transform, float z) { return setAxis(transform, 2, z); }

}  // namespace Telvo
