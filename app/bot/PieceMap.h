#pragma once
// The bot's picture of the map: the level's pieces on their square grid, and which are open.
// A player sees it at a glance: closed pieces lie lower (they rise when paid for). The vehicle
// cannot climb from a closed piece back onto an open one, so a straight line that crosses a
// closed piece is a trap; the bot drives from piece to piece over open ones instead, through the
// middle of the side they share.
//
//   bot::PieceMap map;
//   map.update(centres);                       // where each piece is now (x, y, z of its origin)
//   engine::Vector3 next = map.waypoint(vehicle, target);

#include "engine/math/Math.h"

#include <vector>

namespace bot {

class PieceMap {
public:
    // How far inside the next piece a waypoint lies, past the shared side.
    static constexpr float kInside = 3.0f;

    // The pieces' origins. A piece is open when it lies at the height of the highest ones
    // (closed pieces lie lower by about two units); when all lie level, all count as open.
    void update(const std::vector<engine::Vector3>& centres);

    // Where to drive next on the way from `from` to `to`: `to` itself when both lie on the same
    // piece or on two open pieces side by side, when either lies off the map, when `from` is on a closed piece or when no way over
    // open pieces is found; else a point just inside the next open piece on the way. A target on a
    // closed piece (a pay point at its side) is reached from the open piece next to it.
    // `noWay`, when given, is set when both lie on the map, `from` on an open piece, and no way
    // over open pieces leads there (the straight line would cross a closed piece).
    [[nodiscard]] engine::Vector3 waypoint(const engine::Vector3& from, const engine::Vector3& to,
                                           bool* noWay = nullptr) const;

    // The centre of the open piece under `at`, or false.
    [[nodiscard]] bool openPieceCentre(const engine::Vector3& at, engine::Vector3& centre) const;

    [[nodiscard]] size_t size() const noexcept { return cells_.size(); }
    [[nodiscard]] float pieceSize() const noexcept { return size_; }

private:
    struct Cell {
        float x = 0, z = 0;
        bool open = false;
    };
    [[nodiscard]] int cellAt(float x, float z) const;
    [[nodiscard]] bool adjacent(int a, int b) const;

    std::vector<Cell> cells_;
    float size_ = 0;
    mutable std::vector<int> from_, queue_;  // breadth-first search scratch
};

}  // namespace bot
