#pragma once
// Tags that mark the game's scene objects (exact texts).

class Tags {
public:
    static constexpr const char* PLAYER = "Player";             // the vehicle
    static constexpr const char* DROPED_HAIR = "DropedHair";    // hair on the ground or thrown off the stack
    static constexpr const char* STACKED_HAIR = "StackedHair";  // hair on the vehicle's stack
    static constexpr const char* NOT_WALKABLE = "NotWalkable";  // areas the vehicle must not enter
};
