#include "game/player/PlayerController.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Joystick.h"
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"
#include "game/flow/LayerMasks.h"
#include "game/flow/Tags.h"
#include "game/player/ObjectRotator.h"

#include <algorithm>
#include <cmath>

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

void PlayerController::start() {
    currentSpeed = frontSpeed;
    fitAgentFootprint();
    // The buildings' walls (solid boxes on the border layer) stop the vehicle at their faces.
    if (auto* agent = getComponent<engine::NavMeshAgent>()) agent->obstacleMask |= LayerMasks::BORDER;
}

namespace {

// The axis a spinning part turns about, in world space (the first chosen local axis).
Vector3 spinAxis(const ObjectRotator& r) {
    const engine::Transform& t = r.transform();
    return r.x_Dir ? t.right() : r.y_Dir ? t.up() : t.forward();
}

}  // namespace

void PlayerController::fitAgentFootprint() {
    auto* agent = getComponent<engine::NavMeshAgent>();
    if (!agent) return;
    if (agent->footprint.x > 0 || agent->footprint.z > 0) return;
    // The ground plan of what is drawn of the vehicle, in its own axes. A part that spins about
    // the vertical (the blade) covers the whole circle it sweeps.
    engine::Transform& t = transform();
    bool any = false;
    Vector3 lo(0), hi(0);
    const auto add = [&](const Vector3& local) {
        lo = any ? glm::min(lo, local) : local;
        hi = any ? glm::max(hi, local) : local;
        any = true;
    };
    for (engine::MeshRenderer* r : getComponentsInChildren<engine::MeshRenderer>()) {
        const engine::Bounds b = r->bounds();
        const ObjectRotator* spinner = r->getComponentInParent<ObjectRotator>();
        const bool sweeps = spinner && spinner->enabled() &&
                            std::fabs(math::dot(spinAxis(*spinner), t.up())) > 0.9f;
        const Vector3 hub = sweeps ? t.inverseTransformPoint(spinner->transform().position()) : Vector3(0);
        float reach = 0;
        for (int i = 0; i < 8; ++i) {
            const Vector3 corner(i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y,
                                 i & 4 ? b.max().z : b.min().z);
            const Vector3 local = t.inverseTransformPoint(corner);
            if (!sweeps) {
                add(local);
                continue;
            }
            reach = std::max(reach, math::magnitude(Vector3(local.x - hub.x, 0, local.z - hub.z)));
        }
        if (sweeps) {
            add(hub + Vector3(-reach, 0, -reach));
            add(hub + Vector3(reach, 0, reach));
        }
    }
    if (!any) return;
    agent->footprint = Vector3(hi.x - lo.x, 0, hi.z - lo.z);
    agent->footprintCenter = Vector3((hi.x + lo.x) * 0.5f, 0, (hi.z + lo.z) * 0.5f);
}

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
    beforeMove_ = transform().position();
    engine::Joystick* stick = joystick.get();
    if (stick && stick->sceneObject().activeInHierarchy()) {
        horizontal = -stick->horizontal();
        vertical = -stick->vertical();
    } else {
        horizontal = 0;
        vertical = 0;
    }
    const Vector3 d(horizontal, 0, vertical);
    ObjectRotator* wheel = whellRotator.get();
    if (math::sqrMagnitude(d) > 0) {
        engine::Transform& t = transform();
        if (wheel) wheel->setEnabled(true);
        // A long frame is driven as several short ones, so that the curve driven and the distance
        // covered are those of a steady frame rate; beyond kMaxFrameSeconds the frame is cut short.
        const float dt = std::clamp(engine::Time::deltaTime(), 0.0f, kMaxFrameSeconds);
        const int steps = std::max(1, static_cast<int>(std::ceil(dt / kMaxStepSeconds - 1e-4f)));
        const float step = dt / static_cast<float>(steps);
        // The heading turns about the vertical and the vehicle drives level; the ground probe
        // and the navigation agent then fit it to the slope.
        const engine::Quaternion goal = math::lookRotation(d, math::kUp);
        Vector3 facing(t.forward().x, 0, t.forward().z);
        engine::Quaternion heading =
            math::sqrMagnitude(facing) > 1e-8f ? math::lookRotation(facing, math::kUp) : goal;
        Vector3 position = t.position();
        for (int i = 0; i < steps; ++i) {
            heading = math::rotateTowards(heading, goal, rotateSpeed * step * kReferenceFrameRate);
            position += heading * Vector3(0, 0, 1) * currentSpeed * step;
        }
        t.setPositionAndRotation(position, math::fromToRotation(math::kUp, t.up()) * heading);
    } else if (wheel) {
        wheel->setEnabled(false);
    }
}

void PlayerController::groundProbe() {
    engine::Transform& t = transform();
    const Vector3 forward = t.forward();
    const Vector3 origin = t.position() + forward * raycastFrontOffset + Vector3(0, kProbeLift, 0);
    const Vector3 down = rayRef ? -rayRef->up() : Vector3(0, -1, 0);
    engine::RaycastHit hit;
    if (engine::Physics::raycast(origin, down, kProbeLength, LayerMasks::TERRAIN, hit)) {
        prev_Pos = hit.point;
        if (engine::SceneObject* marker = test.get()) {
            engine::Transform& m = marker->transform();
            m.setPosition({hit.point.x, m.position().y, hit.point.z});
        }
        // The side wall of a piece (where a closed piece lies lower) is no slope to stand on.
        if (hit.normal.y > kSteepestGround) t.setRotation(math::fromToRotation(t.up(), hit.normal) * t.rotation());
        return;
    }
    // No ground ahead: this frame's move is taken back, so the vehicle stops at the edge (and
    // drives on once it has turned toward ground).
    t.setPosition(beforeMove_);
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
