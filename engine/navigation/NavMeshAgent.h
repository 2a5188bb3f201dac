#pragma once
// Keeps a scene object on walkable ground while other code moves it. The walkable surface is
// every solid collider on the layers of `walkableMask` (a level's terrain); there is no baked
// mesh: the surface is found with downward rays each frame the object has moved.
//
// After the frame's updates (lateUpdate) the agent looks at where its object was moved to:
//  - ground found under the new position, no higher than `height` above it and no deeper than
//    `maxDrop` below it: the object is placed on it (its Y becomes ground + `baseOffset`);
//  - no such ground: the object goes as far along the move as stays walkable (up to the edge) and
//    from there on with the rest of the move's X or Z part, whichever goes farther (again as far
//    as stays walkable), so it slides along the edge of the walkable area instead of stopping
//    dead; it stays where it was when none of it is walkable. Each stop is found to within a
//    32nd of the move and a slide starts where the object met the edge, so the path along an
//    edge does not depend on the frame's length. Run slantwise into a wall's corner (neither
//    part free), it glances off across the move (by up to kGlance of it) and gets round it.
// A move counts as walkable when there is ground under the new centre and under the points
// `radius` further along X and along Z in the directions the move goes (so a whole move and its
// X or Z part alone come equally close to an edge), and, with a `footprint`, under the four
// corners of that rectangle at the object's new place and orientation (within `footprintDrop`
// below): then nothing of the object hangs over the edge of the walkable ground. When even the old place does not fit the object's new orientation, the object backs off
// by up to the length of its move and turns only as far as fits; when no turn fits at all, a turn
// that only swings a corner into a wall is let through. When the place it stands on does not fit
// its plan (a corner in a wall, ground gone from under it), a move may not make that worse, so
// that it can always get out. Held fast for kStuckSeconds, it may turn regardless.
//
// With `updateRotation` the object turns to face its horizontal movement; with `updateUpAxis` its
// up axis is kept vertical. Code that orients the object itself switches both off.
#include "engine/core/Component.h"
#include "engine/math/Geometry.h"
#include "engine/math/Math.h"

#include <optional>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

class NavMeshAgent : public Component {
public:
    // World units: the agent's horizontal reach (typical: half the object's width).
    float radius = 0.5f;
    // How far above the agent's position ground may be found (a step it can climb onto).
    float height = 2.0f;
    // How far below the agent's position ground may be found (a step it can go down).
    float maxDrop = 4.0f;
    // Height of the object's origin above the ground.
    float baseOffset = 0.0f;
    // The object's ground plan in its own axes: width (x) and length (z) of the rectangle that
    // must stand on ground, centred at `footprintCenter` (x and z). Zero: only the centre counts.
    Vector3 footprint{0};
    Vector3 footprintCenter{0};
    // How far below the object the ground under a corner of its plan may lie: a corner may reach
    // over a lower step (that the centre may not go down) but never over nothing.
    float footprintDrop = 3.0f;
    // Layers of solid colliders the object stops at (walls): a move is not walkable when one of
    // them stands over a point of the object's plan (its corners, edge midpoints and centre; the
    // centre and the point `radius` ahead without a footprint). 0: none.
    int obstacleMask = 0;
    // Layers of the walkable colliders (bit n: layer n). Trigger colliders never count.
    int walkableMask = ~0;
    bool updatePosition = true;
    bool updateRotation = true;
    bool updateUpAxis = true;
    // Held fast this long (neither the move nor any part of the turn fits), a turn is let through.
    static constexpr float kStuckSeconds = 0.5f;
    // Run slantwise into a wall's corner, the object glances off across its move by this share of
    // the move's length.
    static constexpr float kGlance = 0.5f;

    // Whether the last check found ground under the agent.
    [[nodiscard]] bool isOnNavMesh() const noexcept { return onGround_; }
    // The horizontal velocity of the last constrained move (world units per second).
    [[nodiscard]] const Vector3& velocity() const noexcept { return velocity_; }
    // Moves the agent to `position`, placed on the ground there when there is any; returns
    // whether ground was found. The constraint starts again from the new place.
    bool warp(const Vector3& position);
    // The walkable ground point under `position` within the agent's reach, if any.
    [[nodiscard]] std::optional<Vector3> groundUnder(const Vector3& position) const;

    void onEnable() override;
    void lateUpdate() override;

    static void reflect(TypeBuilder<NavMeshAgent>& t);

private:
    [[nodiscard]] bool walkable(const Vector3& from, const Vector3& to, Vector3& ground) const;
    // How far along from -> to (0..1, to within a 32nd) the move stays walkable; `placed` is
    // then the point reached, on the ground (unchanged when none of it is walkable).
    [[nodiscard]] float farthest(const Vector3& from, const Vector3& to, Vector3& placed) const;
    [[nodiscard]] bool footprintFits(const Vector3& at, const Quaternion& rotation) const;
    // How badly the plan at this pose fits: 16 per corner over no ground, 1 per plan point in a
    // wall and 1 per corner of a wall inside the plan (walls left out without `wallsCount`).
    // 0: it fits.
    [[nodiscard]] int misfits(const Vector3& at, const Quaternion& rotation, bool wallsCount = true) const;
    [[nodiscard]] bool obstacleAt(const Vector3& point) const;
    [[nodiscard]] bool groundNear(const Vector3& point) const;
    void constrain();
    void orient(const Vector3& move);
    // The bounds of the walls near the object this frame, whose corners the plan must not take in.
    void gatherWalls(const Vector3& to);

    Vector3 last_{0};
    Quaternion lastRotation_{1, 0, 0, 0};
    Vector3 velocity_{0};
    bool onGround_ = false;
    bool hasLast_ = false;
    int allowedMisfits_ = 0;  // how badly the place it stands on fits: no move may be worse
    float blockedFor_ = 0;    // seconds without a move or a turn while being moved
    std::vector<Bounds> walls_;
};

}  // namespace engine
