/*
 * Turns the pieces' origins into square cells and searches them breadth first for the next point
 * to drive to. update() has to run before the queries: it fills cells_ and sets the step size_
 * that cellAt() and adjacent() measure by. While size_ is 0 each lookup misses, so waypoint()
 * hands back its target unchanged. Height only decides which cells are open; the geometry after
 * that is in x and z. waypoint() is const but writes the scratch vectors from_ and queue_, so two
 * threads must not query one map at the same time.
 */
#include "app/bot/PieceMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bot {

void PieceMap::update(const std::vector<engine::Vector3>& centres) {
    cells_.clear();
    size_ = 0;
    if (centres.empty()) return;
    float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
    for (const engine::Vector3& c : centres) {
        low = std::min(low, c.y);
        high = std::max(high, c.y);
    }
    // Heights 0 and 0.4 count as level and open everything; heights 0 and -2 do not, and then only
    // pieces above -1 are open.
    const bool level = high - low < 1.0f;
    float size = std::numeric_limits<float>::max();
    for (const engine::Vector3& c : centres) {
        cells_.push_back({c.x, c.z, level || c.y > high - 1.0f});
        // The grid's step: the smallest distance along one axis between two pieces in a row.
        for (const engine::Vector3& d : centres) {
            const float dx = std::abs(c.x - d.x), dz = std::abs(c.z - d.z);
            // The 0.5 limits absorb small offsets within a row and also keep a piece from being
            // measured against itself, as both distances are 0 then. Origins at x 0, 20 and 60 in
            // one row give 20.
            if (dz < 0.5f && dx > 0.5f) size = std::min(size, dx);
            if (dx < 0.5f && dz > 0.5f) size = std::min(size, dz);
        }
    }
    // A single piece, or pieces that share no row, leave no step to measure; 0 marks that for
    // cellAt().
    size_ = size == std::numeric_limits<float>::max() ? 0 : size;
}

int PieceMap::cellAt(float x, float z) const {
    if (size_ <= 0) return -1;
    const float half = size_ * 0.5f;
    // Both edges are inclusive, so a point exactly on a shared side belongs to whichever piece
    // came first in update().
    for (size_t i = 0; i < cells_.size(); ++i)
        if (std::abs(x - cells_[i].x) <= half && std::abs(z - cells_[i].z) <= half) return static_cast<int>(i);
    return -1;
}

bool PieceMap::adjacent(int a, int b) const {
    const float dx = std::abs(cells_[a].x - cells_[b].x), dz = std::abs(cells_[a].z - cells_[b].z);
    const float tolerance = size_ * 0.1f;
    // With a step of 20 the tolerance is 2: offsets of 19 and 1 are neighbours, while a diagonal
    // piece at 20 and 20 is not.
    return (std::abs(dx - size_) < tolerance && dz < tolerance) || (std::abs(dz - size_) < tolerance && dx < tolerance);
}

bool PieceMap::openPieceCentre(const engine::Vector3& at, engine::Vector3& centre) const {
    const int c = cellAt(at.x, at.z);
    if (c < 0 || !cells_[c].open) return false;
    centre = {cells_[c].x, at.y, cells_[c].z};
    return true;
}

engine::Vector3 PieceMap::waypoint(const engine::Vector3& from, const engine::Vector3& to, bool* noWay) const {
    if (noWay) *noWay = false;
    const int a = cellAt(from.x, from.z);
    const int b = cellAt(to.x, to.z);
    if (a < 0 || b < 0 || a == b || !cells_[a].open) return to;
    const int n = static_cast<int>(cells_.size());
    // The pieces that count as arrived: the target's own when open, else its open neighbours.
    auto isGoal = [&](int c) { return cells_[b].open ? c == b : adjacent(c, b) && cells_[c].open; };
    // Next to each other, the straight way stays on the two pieces.
    if (isGoal(a) || (cells_[b].open && adjacent(a, b))) return to;
    // -2 means not reached yet and -1 marks the start; any other value is the piece from which
    // this one was reached.
    from_.assign(static_cast<size_t>(n), -2);
    queue_.clear();
    queue_.push_back(a);
    from_[static_cast<size_t>(a)] = -1;
    int found = -1;
    for (size_t head = 0; head < queue_.size() && found < 0; ++head) {
        const int c = queue_[head];
        for (int d = 0; d < n; ++d) {
            if (from_[static_cast<size_t>(d)] != -2 || !cells_[d].open || !adjacent(c, d)) continue;
            // Marked when queued, not when taken out, so no piece enters the queue twice and the
            // first route found has the fewest pieces.
            from_[static_cast<size_t>(d)] = c;
            if (isGoal(d)) {
                found = d;
                break;
            }
            queue_.push_back(d);
        }
    }
    if (found < 0) {
        if (noWay) *noWay = true;
        return to;
    }
    // Follows the links back from the goal until the piece whose predecessor is the start: that is
    // the first step of the route.
    int next = found;
    while (from_[static_cast<size_t>(next)] != a) next = from_[static_cast<size_t>(next)];
    // Just past the middle of the side the two pieces share.
    const float dx = cells_[next].x - cells_[a].x, dz = cells_[next].z - cells_[a].z;
    const float len = std::sqrt(dx * dx + dz * dz);
    // From a piece at x 0 to one at x 20 this gives 0 + 10 + 3 = 13. The length cannot be 0,
    // because the two pieces are neighbours one step apart.
    return {cells_[a].x + dx * 0.5f + dx / len * kInside, to.y, cells_[a].z + dz * 0.5f + dz / len * kInside};
}

}  // namespace bot
