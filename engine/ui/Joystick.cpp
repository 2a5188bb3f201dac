/*
 * Turns the pointer events of one finger into a direction and moves the handle and background to
 * match. onPointerDown claims the finger in pointerId_, follow recomputes input_ on the press and
 * on each of its drags, and release clears both. horizontal and vertical read input_ and snap it
 * on the way out, so the stored value stays unsnapped.
 */
#include "engine/ui/Joystick.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

Joystick::Joystick() = default;
Joystick::~Joystick() = default;

float Joystick::snap(float value, AxisOptions axis) const {
    // Also keeps the angle below from being taken of a zero vector, which has no direction. An
    // input of (0.2, 0.9) lies about 12.5 degrees from up, so it snaps to 0 sideways and 1
    // upwards.
    if (value == 0) return 0;
    if (axisOptions == AxisOptions::Both) {
        // Eight directions: within 22.5 degrees of straight up or down there is no sideways part,
        // within 22.5 degrees of straight left or right no vertical part.
        const float fromUp = math::angle(Vector3(input_, 0), math::kUp);
        if (axis == AxisOptions::Horizontal && (fromUp < 22.5f || fromUp > 157.5f)) return 0;
        if (axis == AxisOptions::Vertical && fromUp > 67.5f && fromUp < 112.5f) return 0;
    }
    return value > 0 ? 1.0f : -1.0f;
}

float Joystick::horizontal() const { return snapX ? snap(input_.x, AxisOptions::Horizontal) : input_.x; }
float Joystick::vertical() const { return snapY ? snap(input_.y, AxisOptions::Vertical) : input_.y; }

const Camera* Joystick::eventCamera() const {
    Canvas* c = Canvas::findFor(sceneObject());
    return c ? c->eventCamera() : nullptr;
}

void Joystick::placeBackgroundAt(const Vector2& screen) {
    RectTransform* bg = background.get();
    Vector3 world;
    if (!bg || !bg->screenPointToWorldPoint(screen, eventCamera(), world)) return;
    // The background's centre (not necessarily its pivot) goes under the finger.
    const Rect r = bg->rect();
    bg->setPosition(world - bg->transformVector(Vector3(r.center(), 0)));
}

// Returns early, keeping the previous input, when there is no background, the point cannot be
// mapped to it or it has no area.
void Joystick::follow(const PointerEventData& e) {
    RectTransform* bg = background.get();
    if (!bg) return;
    Vector2 local;
    if (!bg->screenPointToLocalPoint(e.position, eventCamera(), local)) return;
    const Rect r = bg->rect();
    const Vector2 radius = r.size() * 0.5f;
    if (radius.x <= 0 || radius.y <= 0) return;
    // Each axis is divided by its own half size, so 1 means the rim: 50 units right of the centre
    // of a 200-wide background gives 0.5.
    Vector2 in = (local - r.center()) / radius;
    // The locked axis is dropped before the length is taken, so movement along it counts towards
    // neither the dead zone nor the move threshold.
    if (axisOptions == AxisOptions::Horizontal)
        in.y = 0;
    else if (axisOptions == AxisOptions::Vertical)
        in.x = 0;
    const float magnitude = glm::length(in);
    const Vector2 unit = magnitude > 0 ? in / magnitude : Vector2(0);
    if (joystickType == JoystickType::Dynamic && magnitude > moveThreshold) {
        // Moves the background by just the excess: with radius 100, threshold 1 and length 1.3, it
        // shifts 30 units towards the finger. `in` still holds the offset from before the shift.
        const Vector2 lag = unit * (magnitude - moveThreshold) * radius;
        bg->setPosition(bg->position() + bg->transformVector(Vector3(lag, 0)));
    }
    // Input beyond the dead zone is not rescaled: with a dead zone of 0.2, a length of 0.3 stays
    // 0.3.
    if (magnitude <= deadZone)
        in = Vector2(0);
    else if (magnitude > 1)
        in = unit;
    input_ = in;
    if (RectTransform* h = handle.get()) h->setAnchoredPosition(input_ * radius * handleRange);
}

void Joystick::onPointerDown(PointerEventData& e) {
    if (pointerId_ >= 0 && pointerId_ != e.pointerId) return;
    pointerId_ = e.pointerId;
    // The background is placed before follow measures from its centre, so a press in the Floating
    // and Dynamic modes starts at about zero input.
    if (joystickType != JoystickType::Fixed && background) {
        placeBackgroundAt(e.position);
        background->sceneObject().setActive(true);
    }
    follow(e);
}

void Joystick::onDrag(PointerEventData& e) {
    if (e.pointerId == pointerId_) follow(e);
}

void Joystick::onPointerUp(PointerEventData& e) {
    if (e.pointerId == pointerId_) release();
}

// The handle follows the finger from the first pixel.
void Joystick::onInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

// Safe to call with no finger down; it then just restores the rest position.
void Joystick::release() {
    pointerId_ = -1;
    input_ = Vector2(0);
    if (RectTransform* h = handle.get()) h->setAnchoredPosition(Vector2(0));
    if (joystickType != JoystickType::Fixed && background) background->sceneObject().setActive(false);
}

void Joystick::awake() { RectTransform::ensure(sceneObject()); }

// Sets the same rest state as release: handle centred, and background hidden unless the mode is
// Fixed.
void Joystick::start() {
    if (RectTransform* h = handle.get()) h->setAnchoredPosition(Vector2(0));
    if (joystickType != JoystickType::Fixed && background) background->sceneObject().setActive(false);
}

void Joystick::onDisable() {
    // Otherwise the joystick could stay owned and keep its last input while disabled.
    if (isPressed()) release();
}

void Joystick::reflect(TypeBuilder<Joystick>& t) {
    t.field("background", &Joystick::background)
        .field("handle", &Joystick::handle)
        .field("joystickType", &Joystick::joystickType)
        .field("axisOptions", &Joystick::axisOptions)
        .field("handleRange", &Joystick::handleRange)
        .field("deadZone", &Joystick::deadZone)
        .field("snapX", &Joystick::snapX)
        .field("snapY", &Joystick::snapY)
        .field("moveThreshold", &Joystick::moveThreshold);
}

ENGINE_TYPE(Joystick, Component)
ENGINE_ENUM(AxisOptions, AxisOptions::Both, AxisOptions::Horizontal, AxisOptions::Vertical)
ENGINE_ENUM(JoystickType, JoystickType::Fixed, JoystickType::Floating, JoystickType::Dynamic)

}  // namespace engine
