#pragma once
// An on-screen joystick: a background circle and a handle that follows the finger inside it. The
// component sits on the touch area (an object with a raycast-target graphic); the handle is a
// child of the background, anchored at its centre. The finger that presses first owns the
// joystick until it lifts; other fingers are ignored.
//
// The input is the finger's offset from the background's centre divided by the background's
// radius, clamped to length 1; below deadZone (a fraction of the radius) it reads zero. The handle
// moves by input * radius * handleRange. Modes: Fixed (the background stays where it was laid out),
// Floating (the background appears under the finger and hides on release) and Dynamic (as
// Floating, and the background is dragged along when the finger gets further than moveThreshold
// radii from its centre). Axis snapping turns each axis into -1, 0 or 1 by eight directions.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

template <class T>
class TypeBuilder;
class Camera;
class RectTransform;

enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };
enum class JoystickType { Fixed = 0, Floating = 1, Dynamic = 2 };

class Joystick : public Component,
                 public IPointerDownHandler,
                 public IDragHandler,
                 public IPointerUpHandler,
                 public IInitializePotentialDragHandler {
public:
    Joystick();
    ~Joystick() override;

    Ref<RectTransform> background;
    Ref<RectTransform> handle;
    JoystickType joystickType = JoystickType::Fixed;
    AxisOptions axisOptions = AxisOptions::Both;
    // How far the handle travels, in background radii (1: to the rim).
    float handleRange = 1.0f;
    // Input below this length (0..1 of the radius) reads zero.
    float deadZone = 0.0f;
    bool snapX = false;
    bool snapY = false;
    // Dynamic mode: how far (in radii) the finger may get from the centre before the background follows.
    float moveThreshold = 1.0f;

    // -1..1, right and up positive; snapped when snapX / snapY are on.
    [[nodiscard]] float horizontal() const;
    [[nodiscard]] float vertical() const;
    [[nodiscard]] Vector2 direction() const { return {horizontal(), vertical()}; }
    // The input before snapping.
    [[nodiscard]] const Vector2& input() const noexcept { return input_; }
    [[nodiscard]] bool isPressed() const noexcept { return pointerId_ >= 0; }
    // The finger that owns the joystick, -1 when none.
    [[nodiscard]] int pointerId() const noexcept { return pointerId_; }
    // Lets go as if the finger had lifted.
    void release();

    void onPointerDown(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void onInitializePotentialDrag(PointerEventData& e) override;

    void awake() override;
    void start() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Joystick>& t);

private:
    void follow(const PointerEventData& e);
    [[nodiscard]] float snap(float value, AxisOptions axis) const;
    [[nodiscard]] const Camera* eventCamera() const;
    void placeBackgroundAt(const Vector2& screen);

    Vector2 input_{0, 0};
    int pointerId_ = -1;
};

}  // namespace engine
