/*
 * Corrects an object's position once per frame after other code has moved it. lateUpdate hands
 * over to constrain, which compares the transform with last_, the place accepted before, and tests
 * the move through walkable and groundUnder before orient turns the object. hasLast_ tells whether
 * last_ can be trusted as a starting point; while it is false, constrain warps to the current
 * position instead of judging a move.
 */
#include "engine/navigation/NavMeshAgent.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"


namespace engine {

namespace {

Vector3 horizontal(const Vector3& v) { return {v.x, 0, v.z}; }

}  // namespace

std::optional<Vector3> NavMeshAgent::groundUnder(const Vector3& position) const {
    RaycastHit hit;
    // The ray starts above the position so that higher ground is found too. With height 2 and
    // maxDrop 4, a position at Y 10 accepts ground from 12 down to 6.
    const Vector3 origin = position + Vector3(0, height, 0);
    if (!Physics::raycast(origin, Vector3(0, -1, 0), height + maxDrop, walkableMask, hit,
                          QueryTriggerInteraction::Ignore))
        return std::nullopt;
    return hit.point;
}

bool NavMeshAgent::walkable(const Vector3& from, const Vector3& to, Vector3& ground) const {
    const std::optional<Vector3> g = groundUnder(to);
    if (!g) return false;
    const Vector3 move = horizontal(to - from);
    const float length = math::magnitude(move);
    // The probe at the leading edge only has to hit something; its height is not used. A move
    // without horizontal length has no direction, so it skips this probe.
    if (radius > 0 && length > 1e-6f && !groundUnder(to + move / length * radius)) return false;
    ground = *g;
    return true;
}

bool NavMeshAgent::warp(const Vector3& position) {
    Transform& t = transform();
    const std::optional<Vector3> g = groundUnder(position);
    Vector3 placed = position;
    // Without ground the object still goes to the requested position, at the requested height.
    if (g) placed.y = g->y + baseOffset;
    t.setPosition(placed);
    last_ = placed;
    hasLast_ = true;
    onGround_ = g.has_value();
    velocity_ = Vector3(0);
    return onGround_;
}

void NavMeshAgent::onEnable() {
    // Makes the next constrain start afresh, so a change of place while disabled is not treated as
    // one long move.
    hasLast_ = false;
    velocity_ = Vector3(0);
}

void NavMeshAgent::lateUpdate() {
    if (!updatePosition) {
        // Keeps last_ current, so that switching updatePosition back on does not judge all the
        // travel since as a single move.
        last_ = transform().position();
        hasLast_ = true;
        return;
    }
    constrain();
}

void NavMeshAgent::constrain() {
    Transform& t = transform();
    const Vector3 pos = t.position();
    if (!hasLast_) {
        warp(pos);
        return;
    }
    if (pos == last_) {
        velocity_ = Vector3(0);
        if (updateUpAxis) orient(Vector3(0));
        return;
    }
    // The whole move first; when it leaves the walkable area, its X and Z parts on their own.
    const Vector3 candidates[3] = {pos, {pos.x, pos.y, last_.z}, {last_.x, pos.y, pos.z}};
    // If only one of X and Z changed, the split candidates would repeat the full move or make no
    // horizontal move at all.
    const int tries = pos.x != last_.x && pos.z != last_.z ? 3 : 1;
    // Starting from last_ means a rejected move is undone in Y as well.
    Vector3 placed = last_;
    bool moved = false;
    for (int i = 0; i < tries; ++i) {
        const Vector3& c = candidates[i];
        Vector3 ground;
        if (walkable(last_, c, ground)) {
            placed = {c.x, ground.y + baseOffset, c.z};
            moved = true;
            break;
        }
    }
    onGround_ = moved || groundUnder(last_).has_value();
    const Vector3 step = horizontal(placed - last_);
    const float dt = Time::deltaTime();
    // Uses the step actually granted, so an agent sliding along an edge reports its slide speed
    // and a blocked one reports zero.
    velocity_ = dt > 0 ? step / dt : Vector3(0);
    if (placed != pos) t.setPosition(placed);
    last_ = placed;
    orient(step);
}

void NavMeshAgent::orient(const Vector3& move) {
    Transform& t = transform();
    if (updateRotation && math::sqrMagnitude(move) > 1e-10f) {
        if (updateUpAxis) {
            t.setRotation(math::lookRotation(move, math::kUp));
        } else {
            // Turn about the world vertical only, keeping whatever tilt the object has.
            const Vector3 facing = horizontal(t.forward());
            if (math::sqrMagnitude(facing) > 1e-10f)
                t.setRotation(math::angleAxis(math::signedAngle(facing, move, math::kUp), math::kUp) *
                              t.rotation());
        }
        return;
    }
    if (updateUpAxis && t.up() != math::kUp) {
        Vector3 facing = horizontal(t.forward());
        // With forward vertical, its horizontal part vanishes; the negated up axis then lies flat
        // and supplies a heading.
        if (math::sqrMagnitude(facing) < 1e-10f) facing = horizontal(t.up() * -1.0f);
        if (math::sqrMagnitude(facing) > 1e-10f) t.setRotation(math::lookRotation(facing, math::kUp));
    }
}

void NavMeshAgent::reflect(TypeBuilder<NavMeshAgent>& t) {
    t.field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .field("maxDrop", &NavMeshAgent::maxDrop)
        .field("baseOffset", &NavMeshAgent::baseOffset)
        .field("walkableMask", &NavMeshAgent::walkableMask)
        .field("updatePosition", &NavMeshAgent::updatePosition)
        .field("updateRotation", &NavMeshAgent::updateRotation)
        .field("updateUpAxis", &NavMeshAgent::updateUpAxis);
}

ENGINE_TYPE(NavMeshAgent, Component)

}  // namespace engine
