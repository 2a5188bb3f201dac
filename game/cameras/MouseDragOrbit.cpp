/*
 * Turns mouse input into rotation, movement and uniform scale of the object. Each update first
 * records where drags start and end, then adds the pointer's movement to the pending rotation or
 * the position, then takes the wheel into account. At the end it applies a share of the pending
 * rotation and keeps the rest for later frames, so a turn goes on easing out after the button is
 * released.
 */
#include "game/cameras/MouseDragOrbit.h"

#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/reflect/TypeRegistry.h"

namespace {
engine::Vector3 pointer() {
    const engine::Vector2 p = engine::Input::mousePosition();
    return {p.x, p.y, 0.0f};
}
}  // namespace

MouseDragOrbit::MouseDragOrbit() = default;
MouseDragOrbit::~MouseDragOrbit() = default;

void MouseDragOrbit::awake() {
    _needRotateX = 0;
    _needRotateY = 0;
    _currentScale = 1;
}

void MouseDragOrbit::update() {
    using engine::Input;
    const engine::Vector3 zero(0.0f);
    if (Input::getMouseButtonDown(kSecondaryButton)) _lastMousePositionRight = pointer();
    if (Input::getMouseButtonUp(kSecondaryButton)) _lastMousePositionRight = zero;
    if (Input::getMouseButtonDown(kMiddleButton)) _lastMousePositionMid = pointer();
    if (Input::getMouseButtonUp(kMiddleButton)) _lastMousePositionMid = zero;

    engine::Transform& self = transform();
    // Storing the new pointer position after use makes each frame count only the movement since
    // the frame before.
    if (Input::getMouseButton(kSecondaryButton) && _lastMousePositionRight != zero) {
        const engine::Vector3 now = pointer();
        // Old minus new: a drag that raises x by 40 pixels adds -40 * 0.25 = -10 degrees of yaw at
        // the default speed.
        _needRotateX += (_lastMousePositionRight.x - now.x) * _rotateSpeedX;
        _needRotateY += (_lastMousePositionRight.y - now.y) * _rotateSpeedY;
        _lastMousePositionRight = now;
    }
    if (Input::getMouseButton(kMiddleButton) && _lastMousePositionMid != zero) {
        const engine::Vector3 now = pointer();
        self.setPosition(self.position() + self.up() * (_panSpeed * (_lastMousePositionMid.y - now.y)));
        // Reads the position again, so this sideways step adds to the one along the up axis.
        self.setPosition(self.position() + self.right() * (_panSpeed * (_lastMousePositionMid.x - now.x)));
        _lastMousePositionMid = now;
    }

    const float wheel = Input::mouseScrollDelta().y;
    // Only the sign of the scroll counts, so one frame changes the scale by at most one _zoomSpeed
    // step.
    if (wheel > 0) _currentScale += _zoomSpeed;
    if (wheel < 0) _currentScale -= _zoomSpeed;
    // Clamping the stored value means no excess builds up at a limit: from 3.0, one step back
    // gives 2.9 at once.
    _currentScale = engine::math::clamp(_currentScale, _zoomClamp.x, _zoomClamp.y);

    const float yaw = _needRotateX * _rotateLerp;
    const float pitch = _needRotateY * _rotateLerp;
    // Yaw about the parent's vertical axis, then pitch about the object's own horizontal axis: the
    // same as adding to the Euler angles' y and x, without their flip past straight up or down.
    self.setLocalRotation(
        engine::math::normalize(engine::math::angleAxis(yaw, engine::math::kUp) * self.localRotation() *
                                engine::math::angleAxis(pitch, engine::math::kRight)));
    self.setLocalScale(engine::Vector3(_currentScale));
    // Takes off what was just applied. With 10 degrees pending and a _rotateLerp of 0.2,
    // successive frames turn by 2, 1.6 and 1.28 degrees.
    _needRotateX -= yaw;
    _needRotateY -= pitch;
}

void MouseDragOrbit::reflect(engine::TypeBuilder<MouseDragOrbit>& t) {
    t.field("_rotateSpeedX", &MouseDragOrbit::_rotateSpeedX)
        .field("_rotateSpeedY", &MouseDragOrbit::_rotateSpeedY)
        .field("_zoomSpeed", &MouseDragOrbit::_zoomSpeed)
        .field("_panSpeed", &MouseDragOrbit::_panSpeed)
        .field("_zoomClamp", &MouseDragOrbit::_zoomClamp)
        .field("_rotateLerp", &MouseDragOrbit::_rotateLerp)
        .field("_lastMousePositionRight", &MouseDragOrbit::_lastMousePositionRight)
        .field("_lastMousePositionMid", &MouseDragOrbit::_lastMousePositionMid)
        .field("_needRotateX", &MouseDragOrbit::_needRotateX)
        .field("_needRotateY", &MouseDragOrbit::_needRotateY)
        .field("_currentScale", &MouseDragOrbit::_currentScale);
}

ENGINE_TYPE(MouseDragOrbit, engine::Component)
