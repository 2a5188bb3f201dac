/*
 * Drives the vehicle from the joystick and keeps it on the terrain. Each update() first turns and
 * moves it, then probes the ground ahead, either tilting it to the slope or setting it back near
 * the last ground point. Barrier triggers push it backward during physics steps. currentSpeed is
 * shared by the drive and the push, so a stop event that sets it to 0 halts both.
 */
#include "game/player/PlayerController.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Joystick.h"
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"
#include "game/flow/LayerMasks.h"
#include "game/flow/Tags.h"
#include "game/player/ObjectRotator.h"

using engine::Vector3;
namespace math = engine::math;

// Changing frontSpeed has no effect on the motion until it is copied into currentSpeed, as here,
// in start() or when a stop is lifted.
void PlayerController::UpdateSpeed() { currentSpeed = frontSpeed; }

void PlayerController::onEnable() {
    Telvo::TelvoExtensions::addListener(*this, Events::STOP_PLAYER, &PlayerController::onStopPlayer);
}

void PlayerController::onDisable() {
    Telvo::TelvoExtensions::removeListener(*this, Events::STOP_PLAYER, &PlayerController::onStopPlayer);
}

void PlayerController::start() { currentSpeed = frontSpeed; }

// True stops the vehicle and false restores frontSpeed. A stopped vehicle can still turn with the
// stick, because move() checks the stick and not this flag.
void PlayerController::onStopPlayer(engine::Object* /*sender*/, Telvo::Event<bool>& e) {
    isPlayerStopped = e.data();
    currentSpeed = isPlayerStopped ? 0.0f : frontSpeed;
}

void PlayerController::update() {
    // Moves before groundProbe(), so the probe tests the position reached in this frame.
    move();
    // Only this component orients the vehicle.
    if (auto* agent = getComponent<engine::NavMeshAgent>()) {
        // Set every frame, so the agent's own rotation control stays off even if something turns
        // it back on.
        agent->updateRotation = false;
        agent->updateUpAxis = false;
    }
    groundProbe();
}

void PlayerController::move() {
    engine::Joystick* stick = joystick.get();
    // A hidden joystick counts as released, so hiding it also ends the drive and stops the wheel.
    if (stick && stick->sceneObject().activeInHierarchy()) {
        horizontal = -stick->horizontal();
        vertical = -stick->vertical();
    } else {
        horizontal = 0;
        vertical = 0;
    }
    const Vector3 d(horizontal, 0, vertical);
    ObjectRotator* wheel = whellRotator.get();
    // Zero input is excluded because a zero vector has no direction to look along.
    if (math::sqrMagnitude(d) > 0) {
        engine::Transform& t = transform();
        // Turns toward the stick direction by a limited step, rotateSpeed being the limit per
        // call.
        t.setRotation(math::rotateTowards(t.rotation(), math::lookRotation(d, math::kUp), rotateSpeed));
        if (wheel) wheel->setEnabled(true);
        // Moves along the vehicle's own forward after the turn, not along the stick, so it drives
        // a curve. How far the stick is pushed does not matter: half and full deflection give the
        // same speed.
        t.setPosition(t.position() + t.forward() * currentSpeed * engine::Time::deltaTime());
    } else if (wheel) {
        wheel->setEnabled(false);
    }
}

// Casts from a point lifted above the vehicle and raycastFrontOffset ahead of it, so an edge is
// noticed before the centre reaches it. The ray follows rayRef's downward direction if set, else
// the world's.
void PlayerController::groundProbe() {
    engine::Transform& t = transform();
    const Vector3 forward = t.forward();
    const Vector3 origin = t.position() + forward * raycastFrontOffset + Vector3(0, kProbeLift, 0);
    const Vector3 down = rayRef ? -rayRef->up() : Vector3(0, -1, 0);
    engine::RaycastHit hit;
    if (engine::Physics::raycast(origin, down, kProbeLength, LayerMasks::TERRAIN, hit)) {
        // Remembered for the recovery below, which needs the last point where ground was found.
        prev_Pos = hit.point;
        if (engine::SceneObject* marker = test.get()) {
            engine::Transform& m = marker->transform();
            // The marker follows the hit in x and z and keeps its own height.
            m.setPosition({hit.point.x, m.position().y, hit.point.z});
        }
        // Applies the smallest rotation that brings the up axis onto the ground normal, on top of
        // the current rotation, so the vehicle tilts with the slope and largely keeps its heading.
        t.setRotation(math::fromToRotation(t.up(), hit.normal) * t.rotation());
        return;
    }
    // Off the edge: back above the last ground point, pulled back by the probe offset.
    t.setPosition({prev_Pos.x - forward.x * raycastFrontOffset - 0.2f, prev_Pos.y + 0.5f,
                   prev_Pos.z - forward.z * raycastFrontOffset - 0.2f});
}

void PlayerController::onTriggerStay(engine::Collider& other) {
    if (!other.sceneObject().compareTag(Tags::NOT_WALKABLE)) return;
    const double step = engine::Time::fixedTime();
    // This callback can come once per overlapping collider, so the step's time is remembered and
    // two barriers touched in one step push once, not twice.
    if (step == lastPushAt_) return;
    lastPushAt_ = step;
    engine::Transform& t = transform();
    // Backs up by one physics step of travel: at speed 5 and a step of 0.02 seconds that is 0.1
    // units.
    t.setPosition(t.position() - t.forward() * currentSpeed * engine::Time::fixedDeltaTime());
}

void PlayerController::reflect(engine::TypeBuilder<PlayerController>& t) {
    t.field("frontSpeed", &PlayerController::frontSpeed)
        .field("rotateSpeed", &PlayerController::rotateSpeed)
        .field("currentSpeed", &PlayerController::currentSpeed)
        .field("isPlayerStopped", &PlayerController::isPlayerStopped)
        .field("joystick", &PlayerController::joystick)
        .field("prev_Pos", &PlayerController::prev_Pos)
        .field("test", &PlayerController::test)
        .field("rayRef", &PlayerController::rayRef)
        .field("raycastFrontOffset", &PlayerController::raycastFrontOffset)
        .field("whellRotator", &PlayerController::whellRotator)
        .field("horizontal", &PlayerController::horizontal)
        .field("vertical", &PlayerController::vertical);
}

ENGINE_TYPE(PlayerController, engine::Component)
