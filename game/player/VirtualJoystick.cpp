/*
 * Turns pointer events on the input area into direction, angle and state. start() derives the
 * sizes and registers the three handlers. A press places the base and stores the pointer's id,
 * drags measure the finger's offset from startPosition, and a release or forcePointerUp() clears
 * the direction and hides both images. placeBase() moves the drawn base and startPosition
 * together, so offsets stay relative to what the player sees.
 */
#include "game/player/VirtualJoystick.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

using engine::Vector2;
using engine::Vector3;

namespace {

// Makes the image a square anchored to its parent's lower-left corner. The centred pivot lets
// placeBase() and onPointerMove() position it by its middle.
void layOut(engine::Image* image, float size) {
    if (!image) return;
    auto& rt = engine::RectTransform::ensure(image->sceneObject());
    rt.setAnchors({0, 0}, {0, 0});
    rt.setOffsetMin({0, 0});
    rt.setOffsetMax({size, size});
    rt.setPivot({0.5f, 0.5f});
}

}  // namespace

void VirtualJoystick::start() {
    // A missing reference is only logged and start() goes on: without the scaler all derived sizes
    // are 0, without the area no handler is registered.
    if (!canvasScaler)
        engine::Log::error("[VirtualJoystick::start] canvasScaler is not set: assign the canvas scaler whose "
                           "reference resolution sizes the joystick");
    if (!parent)
        engine::Log::error("[VirtualJoystick::start] parent is not set: assign the event trigger of the input area");
    const Vector2 ref = canvasScaler ? canvasScaler->referenceResolution : Vector2(0);
    // With a 1080 x 1920 reference and the default ratios, r is 1080: the base is 216, the knob
    // 108, the dead zone 21.6 and the follow distance 108000.
    const float r = std::min(ref.x, ref.y);
    joystickSize = r * screenRatio;
    maxDistance = r * followDistanceScreenRatio;
    insideSize = insideRatio * joystickSize;
    deadZoneSize = deadZoneRatio * joystickSize;
    layOut(joystick.get(), joystickSize);
    layOut(joystickInside.get(), insideSize);
    if (engine::EventTrigger* area = parent.get()) {
        // The entries may outlive this component; they do nothing once it is gone.
        const engine::Ref<VirtualJoystick> self(this);
        area->addEntry(engine::EventTriggerType::PointerDown, [self](engine::BaseEventData& e) {
            if (self) self->onPointerDown(e);
        });
        area->addEntry(engine::EventTriggerType::PointerUp, [self](engine::BaseEventData& e) {
            if (self) self->onPointerUp(e);
        });
        area->addEntry(engine::EventTriggerType::Drag, [self](engine::BaseEventData& e) {
            if (self) self->onPointerMove(e);
        });
    }
    show(false);
    // Half the difference between base and knob, so at full travel the knob touches the rim from
    // inside: (216 - 108) / 2 = 54.
    insideMaxDistance = joystickSize * (1 - insideRatio) * 0.5f;
}

void VirtualJoystick::show(bool visible) {
    if (joystick) joystick->sceneObject().setActive(visible);
    if (joystickInside) joystickInside->sceneObject().setActive(visible);
}

// Without a camera the screen coordinates serve directly as the world position. startPosition
// keeps the screen value in both cases, because drags are measured in screen coordinates.
void VirtualJoystick::placeBase(const Vector2& screen) {
    Vector3 at(screen.x, screen.y, 0);
    if (engine::Camera* cam = uiCamera.get()) {
        const Vector3 w = cam->screenToWorldPoint(Vector3(screen.x, screen.y, 0));
        at = Vector3(w.x, w.y, 0);
    }
    if (joystick) joystick->transform().setPosition(at);
    if (joystickInside) joystickInside->transform().setLocalPosition(Vector3(0));
    startPosition = screen;
}

void VirtualJoystick::onPointerDown(engine::BaseEventData& base) {
    engine::PointerEventData* e = base.asPointer();
    // A second finger does not take the joystick over.
    if (!e || state != VirtualJoystickState::INACTIVE) return;
    show(true);
    startId = e->pointerId;
    placeBase(e->position);
    state = VirtualJoystickState::DEAD_ZONE;
}

// Past maxDistance the base is pulled along: with a limit of 300 and the finger 400 to the right,
// it moves 100 to the right.
void VirtualJoystick::onPointerMove(engine::BaseEventData& base) {
    engine::PointerEventData* e = base.asPointer();
    // The id alone can't tell that no finger is down, since startId is 0 before the first press;
    // the state check covers that.
    if (!e || e->pointerId != startId || state == VirtualJoystickState::INACTIVE) return;
    Vector2 v = e->position - startPosition;
    const float m = glm::length(v);
    // A finger exactly on the centre has no direction, and dividing by its zero length would give
    // NaN.
    const Vector2 unit = m > 0 ? v / m : Vector2(0);
    // The base trails the finger; the knob and the angle still use the offset from where it was.
    if (m > maxDistance) placeBase(e->position - unit * maxDistance);
    direction = unit;
    // With a travel of 54 and a dead zone of 21.6, an offset of 10 is DEAD_ZONE, 30 is ACTIVE with
    // the knob at 30, and 80 is ACTIVE with the knob held at 54.
    if (m > insideMaxDistance) {
        v = unit * insideMaxDistance;
        state = VirtualJoystickState::ACTIVE;
    } else {
        state = m < deadZoneSize ? VirtualJoystickState::DEAD_ZONE : VirtualJoystickState::ACTIVE;
    }
    // Radians to degrees. Shortening v above did not turn it, so the angle is still the finger's;
    // a zero offset gives 0.
    angle = std::atan2(v.y, v.x) * 57.29578f;
    if (joystickInside) joystickInside->transform().setLocalPosition(Vector3(v.x, v.y, 0));
}

// Another finger's release is ignored, but an event without pointer data does release the
// joystick.
void VirtualJoystick::onPointerUp(engine::BaseEventData& base) {
    engine::PointerEventData* e = base.asPointer();
    if (e && e->pointerId != startId) return;
    forcePointerUp();
}

// May be called while the finger is still down: its further drags are ignored until a new press,
// because the state is INACTIVE.
void VirtualJoystick::forcePointerUp() {
    startId = -1;
    direction = Vector2(0);
    state = VirtualJoystickState::INACTIVE;
    show(false);
}

// The derived sizes are registered too, but start() overwrites whatever values they were given.
void VirtualJoystick::reflect(engine::TypeBuilder<VirtualJoystick>& t) {
    t.field("parent", &VirtualJoystick::parent)
        .field("canvasScaler", &VirtualJoystick::canvasScaler)
        .field("joystick", &VirtualJoystick::joystick)
        .field("joystickInside", &VirtualJoystick::joystickInside)
        .field("screenRatio", &VirtualJoystick::screenRatio)
        .field("insideRatio", &VirtualJoystick::insideRatio)
        .field("deadZoneRatio", &VirtualJoystick::deadZoneRatio)
        .field("followDistanceScreenRatio", &VirtualJoystick::followDistanceScreenRatio)
        .field("uiCamera", &VirtualJoystick::uiCamera)
        .field("joystickSize", &VirtualJoystick::joystickSize)
        .field("insideSize", &VirtualJoystick::insideSize)
        .field("deadZoneSize", &VirtualJoystick::deadZoneSize)
        .field("maxDistance", &VirtualJoystick::maxDistance)
        .field("direction", &VirtualJoystick::direction)
        .field("angle", &VirtualJoystick::angle)
        .field("state", &VirtualJoystick::state)
        .field("startPosition", &VirtualJoystick::startPosition)
        .field("startId", &VirtualJoystick::startId)
        .field("insideMaxDistance", &VirtualJoystick::insideMaxDistance);
}

ENGINE_TYPE(VirtualJoystick, engine::Component)
