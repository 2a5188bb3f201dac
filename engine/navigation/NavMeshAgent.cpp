#include "engine/navigation/NavMeshAgent.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <cmath>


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
    // Ground `radius` ahead along each axis the move goes along: a whole move and its X or Z part
    // on its own then come equally close to an edge, so that where a slide along the edge runs
    // does not depend on which of them got the object there (on the frame's length).
    const Vector3 move = horizontal(to - from);
    if (radius > 0) {
        for (const Vector3& axis : {Vector3(move.x, 0, 0), Vector3(0, 0, move.z)}) {
            const float length = math::magnitude(axis);
            if (length <= 1e-6f) continue;
            const Vector3 ahead = to + axis / length * radius;
            if (!groundUnder(ahead) || obstacleAt(ahead)) return false;
        }
    }
    // Standing clear, the plan must stay clear; standing partly over an edge or in a wall (see
    // constrain), a move must not make that worse, so that the object can get out.
    if (misfits(to, transform().rotation()) > allowedMisfits_) return false;
    ground = *g;
    return true;
}

float NavMeshAgent::farthest(const Vector3& from, const Vector3& to, Vector3& placed) const {
    Vector3 ground;
    if (walkable(from, to, ground)) {
        placed = {to.x, ground.y + baseOffset, to.z};
        return 1;
    }
    float lo = 0, hi = 1;
    for (int i = 0; i < 5; ++i) {
        const float mid = (lo + hi) * 0.5f;
        const Vector3 c = from + (to - from) * mid;
        if (walkable(from, c, ground)) {
            lo = mid;
            placed = {c.x, ground.y + baseOffset, c.z};
        } else {
            hi = mid;
        }
    }
    return lo;
}

bool NavMeshAgent::footprintFits(const Vector3& at, const Quaternion& rotation) const {
    return misfits(at, rotation) == 0;
}

int NavMeshAgent::misfits(const Vector3& at, const Quaternion& rotation, bool wallsCount) const {
    if (footprint.x <= 0 && footprint.z <= 0) return wallsCount && obstacleAt(at) ? 1 : 0;
    const float hx = footprint.x * 0.5f, hz = footprint.z * 0.5f;
    int n = 0;
    for (const float sx : {-1.0f, 0.0f, 1.0f})
        for (const float sz : {-1.0f, 0.0f, 1.0f}) {
            const bool corner = sx != 0 && sz != 0;
            if (!corner && (obstacleMask == 0 || !wallsCount)) continue;
            const Vector3 local(footprintCenter.x + sx * hx, 0, footprintCenter.z + sz * hz);
            const Vector3 p = at + horizontal(rotation * local);
            // Over an edge counts more than in a wall: no move may trade ground for a wall.
            if (corner && !groundNear(p)) n += 16;
            if (wallsCount && obstacleAt(p)) n += 1;
        }
    if (!wallsCount) return n;
    // A wall's corner can slip in between the points above (the plan slanted against it): its
    // vertical edges count too. The walls are taken as upright boxes along the world axes.
    const Quaternion toLocal = glm::inverse(rotation);
    for (const Bounds& w : walls_)
        for (const float x : {w.min().x, w.max().x})
            for (const float z : {w.min().z, w.max().z}) {
                const Vector3 local = horizontal(toLocal * Vector3(x - at.x, 0, z - at.z));
                constexpr float kTouch = 1e-3f;
                if (std::fabs(local.x - footprintCenter.x) < hx - kTouch &&
                    std::fabs(local.z - footprintCenter.z) < hz - kTouch)
                    n += 1;
            }
    return n;
}

void NavMeshAgent::gatherWalls(const Vector3& to) {
    walls_.clear();
    if (obstacleMask == 0 || (footprint.x <= 0 && footprint.z <= 0)) return;
    const float reach = math::magnitude(Vector3(footprint.x, 0, footprint.z)) * 0.5f +
                        math::magnitude(Vector3(footprintCenter.x, 0, footprintCenter.z)) +
                        math::magnitude(horizontal(to - last_)) + 1.0f;
    for (const Collider* c : Physics::overlapSphere(last_, reach, obstacleMask, QueryTriggerInteraction::Ignore))
        if (c && !c->isTrigger()) walls_.push_back(c->bounds());
}

bool NavMeshAgent::groundNear(const Vector3& point) const {
    RaycastHit hit;
    return Physics::raycast(point + Vector3(0, height, 0), Vector3(0, -1, 0), height + std::max(maxDrop, footprintDrop),
                            walkableMask, hit, QueryTriggerInteraction::Ignore);
}

bool NavMeshAgent::obstacleAt(const Vector3& point) const {
    if (obstacleMask == 0) return false;
    // From well above, so that a ray starting inside a wall still meets its top.
    constexpr float kAbove = 50.0f;
    RaycastHit hit;
    return Physics::raycast(point + Vector3(0, kAbove, 0), Vector3(0, -1, 0), kAbove + maxDrop, obstacleMask, hit,
                            QueryTriggerInteraction::Ignore);
}

bool NavMeshAgent::warp(const Vector3& position) {
    Transform& t = transform();
    const std::optional<Vector3> g = groundUnder(position);
    Vector3 placed = position;
    if (g) placed.y = g->y + baseOffset;
    t.setPosition(placed);
    last_ = placed;
    lastRotation_ = t.rotation();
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
        last_ = transform().position();
        lastRotation_ = transform().rotation();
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
    gatherWalls(pos);
    allowedMisfits_ = misfits(last_, lastRotation_);
    if (pos == last_) {
        velocity_ = Vector3(0);
        // A turn on the spot that would swing the object over an edge is undone; one into a wall
        // is let through (a wall does not hold a turning vehicle fast), never one over an edge.
        // Held fast for kStuckSeconds, the turn is let through all the same (see below).
        const bool refused = misfits(pos, t.rotation(), false) > misfits(pos, lastRotation_, false);
        blockedFor_ = refused ? blockedFor_ + Time::deltaTime() : 0.0f;
        if (refused && blockedFor_ <= kStuckSeconds) t.setRotation(lastRotation_);
        if (blockedFor_ > kStuckSeconds) blockedFor_ = 0;
        if (updateUpAxis) orient(Vector3(0));
        lastRotation_ = t.rotation();
        return;
    }
    // The whole move when it stays walkable. Otherwise as far along it as stays walkable (up to
    // the edge) and from there, when the move is not straight along X or Z, on with the rest of
    // its X or its Z part (whichever goes farther) as far as that stays walkable, so that the
    // object slides along the edge instead of stopping dead. Each stop is found to within a 32nd
    // of the move and the slide starts where the object met the edge, so that the path along an
    // edge does not depend on how long the frame was.
    Vector3 placed = last_;
    bool moved = false;
    Vector3 ground;
    if (walkable(last_, pos, ground)) {
        placed = {pos.x, ground.y + baseOffset, pos.z};
        moved = true;
    } else {
        const float reached = farthest(last_, pos, placed);
        moved = reached > 0;
        if (pos.x != last_.x && pos.z != last_.z) {
            const Vector3 rest = (pos - last_) * (1.0f - reached);
            Vector3 slid = placed;
            float best = 0;
            for (const Vector3& part : {Vector3(rest.x, 0, 0), Vector3(0, 0, rest.z)}) {
                Vector3 to = placed;
                const float length = farthest(placed, placed + part, to) * math::magnitude(part);
                if (length > best + 1e-6f) {
                    best = length;
                    slid = to;
                }
            }
            // Neither part gets anywhere (no farther than a stop's precision): the object has run
            // slantwise into a wall's corner, its front edge against the corner, so that both
            // parts of the move go further in. It glances off across the move, by up to kGlance
            // of the rest, on the side that goes farther, and so works its way round the corner.
            // Only a wall does this; at the edge of the ground it stops as before.
            if (best < math::magnitude(rest) / 16 && obstacleMask != 0 &&
                misfits(pos, t.rotation(), false) <= allowedMisfits_) {
                const Vector3 across = Vector3(-rest.z, 0, rest.x) * kGlance;
                for (const Vector3& part : {across, -across}) {
                    Vector3 to = placed;
                    const float length = farthest(placed, placed + part, to) * math::magnitude(part);
                    if (length > best + 1e-6f) {
                        best = length;
                        slid = to;
                    }
                }
            }
            if (best > 0) {
                placed = slid;
                moved = true;
            }
        }
    }
    if (!moved && misfits(placed, t.rotation()) > allowedMisfits_) {
        // Turning at an edge where the turned object does not fit: it backs away from the edge by
        // up to the length of the move, the way a driver makes room for a turn, and turns only as
        // far as fits there (no turn at all when nothing does).
        const Quaternion wanted = t.rotation();
        const float length = math::magnitude(horizontal(pos - last_));
        Vector3 back = -horizontal(lastRotation_ * Vector3(0, 0, 1));
        back = math::sqrMagnitude(back) > 1e-8f ? glm::normalize(back) * length : Vector3(0);
        float best = 0;
        for (const Vector3& c : {last_ + back, last_}) {
            Vector3 ground(0);
            if (c != last_) {
                const std::optional<Vector3> g = groundUnder(c);
                if (!g || misfits(c, lastRotation_) > allowedMisfits_) continue;
                ground = *g;
            }
            float lo = 0, hi = 1;
            for (int i = 0; i < 5; ++i) {
                const float mid = (lo + hi) * 0.5f;
                (misfits(c, math::slerp(lastRotation_, wanted, mid)) <= allowedMisfits_ ? lo : hi) = mid;
            }
            if (lo > best + 1e-4f) {
                best = lo;
                placed = c == last_ ? last_ : Vector3(c.x, ground.y + baseOffset, c.z);
                moved = c != last_;
            }
        }
        // Not even a little: a turn that only swings a corner into a wall (not over an edge) is
        // let through, and the object drives out of the wall from there.
        if (best == 0 && misfits(last_, wanted, false) <= misfits(last_, lastRotation_, false)) best = 1;
        // Held fast for longer than kStuckSeconds (an edge and a wall around it, or a corner of the
        // walkable area): the turn is let through anyway, so that the object never stays stuck; it
        // may then hang over the edge until it has turned and driven clear.
        blockedFor_ = best == 0 ? blockedFor_ + Time::deltaTime() : 0.0f;
        if (blockedFor_ > kStuckSeconds) {
            best = 1;
            blockedFor_ = 0;
        }
        t.setRotation(math::slerp(lastRotation_, wanted, best));
    } else {
        blockedFor_ = 0;
    }
    onGround_ = moved || groundUnder(last_).has_value();
    const Vector3 step = horizontal(placed - last_);
    const float dt = Time::deltaTime();
    velocity_ = dt > 0 ? step / dt : Vector3(0);
    if (placed != pos) t.setPosition(placed);
    last_ = placed;
    orient(step);
    lastRotation_ = t.rotation();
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
        .field("footprint", &NavMeshAgent::footprint)
        .field("footprintCenter", &NavMeshAgent::footprintCenter)
        .field("footprintDrop", &NavMeshAgent::footprintDrop)
        .field("obstacleMask", &NavMeshAgent::obstacleMask)
        .field("walkableMask", &NavMeshAgent::walkableMask)
        .field("updatePosition", &NavMeshAgent::updatePosition)
        .field("updateRotation", &NavMeshAgent::updateRotation)
        .field("updateUpAxis", &NavMeshAgent::updateUpAxis);
}

ENGINE_TYPE(NavMeshAgent, Component)

}  // namespace engine
