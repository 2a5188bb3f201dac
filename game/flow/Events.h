#pragma once
// The game's event names. Each constant's text equals its name (misspellings included).
// A listener receives only events of its own payload type; the economy's are
//   UPDATE_COIN            Event<std::int32_t>
//   UPGRADE, UPGRADE_GEAR  Event<UpgradeUI::UpgradeType>
//   OPEN_PIECE             Event<engine::SceneObject*>
// and a component as payload travels as Event<engine::Object*>, so that listeners in lower
// libraries can take it:
//   LEVEL_COMPLETED        Event<engine::Object*>   (the PieceManager)
//   CHECK_LEVEL_COPMLETE   Event<engine::Object*>   (the GameManager)
//   SAVE_BUILDING_DATA     Event<engine::Object*>   (the BuildController)

class Events {
public:
    // Payload: the collision; propagated upward.
    static constexpr const char* ON_COLLISION_ENTER = "ON_COLLISION_ENTER";
    static constexpr const char* ON_COLLISION_EXIT = "ON_COLLISION_EXIT";
    // Payload: the other collider; propagated upward.
    static constexpr const char* ON_TRIGGER_ENTER = "ON_TRIGGER_ENTER";
    static constexpr const char* ON_TRIGGER_EXIT = "ON_TRIGGER_EXIT";
    // Payload: an object.
    static constexpr const char* LEVEL_LOADED = "LEVEL_LOADED";
    static constexpr const char* LEVEL_FAILED = "LEVEL_FAILED";
    // Payload: the PieceManager.
    static constexpr const char* LEVEL_COMPLETED = "LEVEL_COMPLETED";
    // Payload: the GameManager.
    static constexpr const char* CHECK_LEVEL_COPMLETE = "CHECK_LEVEL_COPMLETE";
    // Payload: the BuildController.
    static constexpr const char* SAVE_BUILDING_DATA = "SAVE_BUILDING_DATA";
    // Payload: the piece's scene object.
    static constexpr const char* OPEN_PIECE = "OPEN_PIECE";
    // Payload: bool, true stop, false go.
    static constexpr const char* STOP_PLAYER = "STOP_PLAYER";
    // No payload.
    static constexpr const char* MOVE_PLAYER = "MOVE_PLAYER";
    // Payload: the hair piece's scene object.
    static constexpr const char* STACK_HAIR = "STACK_HAIR";
    // No payload.
    static constexpr const char* CHECK_STACK_CAPACITY = "CHECK_STACK_CAPACITY";
    // Payload: the upgrade type.
    static constexpr const char* UPGRADE = "UPGRADE";
    static constexpr const char* UPGRADE_GEAR = "UPGRADE_GEAR";
    // Payload: signed integer coin change.
    static constexpr const char* UPDATE_COIN = "UPDATE_COIN";
    // Payload: the StartCam.
    static constexpr const char* START_GAME = "START_GAME";
    // No payload.
    static constexpr const char* POINT_SELL_BUILDING = "POINT_SELL_BUILDING";
};
