#pragma once
// Drives the cutting vehicle. Each frame it turns toward the joystick direction at a bounded turn
// rate, drives forward along its facing at `currentSpeed`, and keeps to the ground: a ray cast down
// just ahead of the vehicle tilts it to the slope there, and when that ray finds no ground the
// frame's move is taken back (the vehicle stops at the edge). At start it gives its navigation
// agent the vehicle's footprint (unless the level gives one), so that no part of the vehicle hangs
// over the water.
//
// Turning and driving do not depend on the frame rate: a frame is driven in steps of at most
// kMaxStepSeconds, each turning by `rotateSpeed` scaled to the step (`rotateSpeed` is the turn of
// one frame at kReferenceFrameRate), and a frame longer than kMaxFrameSeconds moves the vehicle
// only that far, so that a stalled frame never turns into a jump.
//
// Screen to world: joystick up steers toward world -Z, right toward world -X (the play camera
// looks along -Z from the +Z side). Any deflection drives at full speed.
//
// Listens to Events::STOP_PLAYER (bool: true stops, false drives on; the last message wins)
// while enabled. Barriers are triggers tagged Tags::NOT_WALKABLE: while the vehicle is in one it
// is pushed back against its facing on every physics step.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
class Joystick;
class Transform;
class SceneObject;
class Collider;
}  // namespace engine
namespace Telvo {
template <class T>
class Event;
}

class ObjectRotator;

class PlayerController : public engine::Component {
public:
    // World units per second; raised by the speed upgrade.
    float frontSpeed = 0;
    // Largest turn per frame at kReferenceFrameRate, in degrees (rotateSpeed × kReferenceFrameRate
    // degrees per second).
    float rotateSpeed = 0;
    // The speed in use: 0 while a tuft holds the vehicle, else frontSpeed.
    float currentSpeed = 0;
    bool isPlayerStopped = false;
    // The steering input; while its object is inactive the input reads zero.
    engine::Ref<engine::Joystick> joystick;
    // The last ground point the probe found.
    engine::Vector3 prev_Pos{0};
    // Optional marker moved to each ground point found (its own height kept).
    engine::Ref<engine::SceneObject> test;
    // Its up axis, negated, is the probe's direction.
    engine::Ref<engine::Transform> rayRef;
    // How far ahead of the vehicle's origin, along its forward axis, the probe starts.
    float raycastFrontOffset = 0;
    // The wheel: it turns only while the vehicle drives.
    engine::Ref<ObjectRotator> whellRotator;
    // The last steering values: the joystick's axes, negated.
    float horizontal = 0;
    float vertical = 0;

    // The probe starts this high above the vehicle and reaches this far.
    static constexpr float kProbeLift = 3.0f;
    static constexpr float kProbeLength = 20.0f;
    // The frame rate that `rotateSpeed` is given for, the longest step of the movement and the
    // most one frame may move the vehicle for.
    static constexpr float kReferenceFrameRate = 60.0f;
    static constexpr float kMaxStepSeconds = 1.0f / 120.0f;
    static constexpr float kMaxFrameSeconds = 0.1f;
    // Ground whose normal's height is below this (steeper than 60 degrees) does not tilt the vehicle.
    static constexpr float kSteepestGround = 0.5f;

    // currentSpeed = frontSpeed (after a speed upgrade; it also ends a tuft's stop).
    void UpdateSpeed();

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void onTriggerStay(engine::Collider& other) override;

    static void reflect(engine::TypeBuilder<PlayerController>& t);

private:
    void onStopPlayer(engine::Object* sender, Telvo::Event<bool>& e);
    void move();
    void groundProbe();
    // Gives the navigation agent the vehicle's ground plan (from what is drawn of it) unless it
    // has one.
    void fitAgentFootprint();

    // The physics step of the last barrier push: the vehicle's colliders (body, blade, pick-up
    // area) may all be in one barrier, and the vehicle is pushed once per step.
    double lastPushAt_ = -1;
    // Where the vehicle stood before this frame's move.
    engine::Vector3 beforeMove_{0};
};
