#pragma once
// A viewing aid for machines with a mouse: dragging with the secondary (right) button turns the
// object (yaw from horizontal drags, pitch from vertical ones, eased in by _rotateLerp per
// frame), dragging with the middle button moves it along its own up and right axes, and the
// wheel scales it within _zoomClamp. Put it on the pivot a camera hangs under: turning orbits,
// scaling moves the camera nearer or farther. On a phone no such input arrives and it stays put.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
}

class MouseDragOrbit : public engine::Component {
public:
    static constexpr int kSecondaryButton = 1;
    static constexpr int kMiddleButton = 2;

    MouseDragOrbit();
    ~MouseDragOrbit() override;

    // Rotation in degrees still to be applied (x: yaw, y: pitch).
    [[nodiscard]] engine::Vector2 pendingRotation() const noexcept { return {_needRotateX, _needRotateY}; }
    [[nodiscard]] float currentScale() const noexcept { return _currentScale; }

    void awake() override;
    void update() override;

    static void reflect(engine::TypeBuilder<MouseDragOrbit>& t);

private:
    float _rotateSpeedX = 0.25f;                       // degrees per pixel of horizontal drag
    float _rotateSpeedY = 0.25f;                       // degrees per pixel of vertical drag
    float _zoomSpeed = 0.1f;                           // scale step per wheel notch
    float _panSpeed = 0.02f;                           // world units per pixel of drag
    engine::Vector2 _zoomClamp{0.5f, 3.0f};            // lowest and highest scale
    float _rotateLerp = 0.2f;                          // share of the pending rotation applied per frame
    engine::Vector3 _lastMousePositionRight{0, 0, 0};  // zero: no drag in progress
    engine::Vector3 _lastMousePositionMid{0, 0, 0};
    float _needRotateX = 0;
    float _needRotateY = 0;
    float _currentScale = 1;
};
