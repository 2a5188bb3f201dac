#pragma once
// The game's own floating joystick. Pointer events on a full-screen input area (`parent`, an
// event trigger) drive it: the base appears where the finger lands, the knob follows the finger
// up to insideMaxDistance from the base centre, and the outputs say where the finger points:
//   direction  unit vector from the base centre toward the finger ((0, 0) when no finger is down;
//              a unit vector even inside the dead zone, test `state` to ignore small deflections)
//   angle      the knob offset's angle in degrees, counter-clockwise from screen +X, -180..180
//              (kept after release)
//   state      INACTIVE, DEAD_ZONE or ACTIVE
// Sizes come from the canvas scaler's reference resolution. The finger that pressed first owns
// the joystick until it lifts; other fingers are ignored. It feeds nothing by itself: readers
// poll the outputs.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
class BaseEventData;
class Camera;
class CanvasScaler;
class EventTrigger;
class Image;
}  // namespace engine

enum class VirtualJoystickState : std::int32_t { INACTIVE = 0, DEAD_ZONE = 1, ACTIVE = 2 };

class VirtualJoystick : public engine::Component {
public:
    engine::Ref<engine::EventTrigger> parent;
    engine::Ref<engine::CanvasScaler> canvasScaler;
    // The base and the knob (a child of the base), shown only while a finger is down.
    engine::Ref<engine::Image> joystick;
    engine::Ref<engine::Image> joystickInside;
    // Base size as a fraction of the smaller reference side; knob size as a fraction of the base;
    // dead-zone radius as a fraction of the base; follow distance as a multiple of the smaller
    // reference side (the default keeps the base where the finger first landed).
    float screenRatio = 0.2f;
    float insideRatio = 0.5f;
    float deadZoneRatio = 0.1f;
    float followDistanceScreenRatio = 100.0f;
    // When set, screen positions go through it to world positions before the base is placed.
    engine::Ref<engine::Camera> uiCamera;
    // Derived at start.
    float joystickSize = 0;
    float insideSize = 0;
    float deadZoneSize = 0;
    float maxDistance = 0;
    // Outputs.
    engine::Vector2 direction{0, 0};
    float angle = 0;
    VirtualJoystickState state = VirtualJoystickState::INACTIVE;
    // Screen position (pixels) of the base centre, and the owning pointer (-1 after release).
    engine::Vector2 startPosition{0, 0};
    std::int32_t startId = 0;
    float insideMaxDistance = 0;

    // Releases the joystick as if the finger had lifted.
    void forcePointerUp();

    void start() override;

    static void reflect(engine::TypeBuilder<VirtualJoystick>& t);

private:
    void onPointerDown(engine::BaseEventData& e);
    void onPointerUp(engine::BaseEventData& e);
    void onPointerMove(engine::BaseEventData& e);
    void placeBase(const engine::Vector2& screen);
    void show(bool visible);
};
