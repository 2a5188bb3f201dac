#pragma once
// The level scene's game controller (one per level scene). Its creation step lets level progression
// switch to the saved level's scene (before this scene is ever drawn); its start step starts the opening camera and restores the map pieces;
// START_GAME then initialises the menus and asks for a level-complete check. It carries the coin
// balance that the coin counter publishes and the map pieces read before they take a coin, and
// the next-level and retry actions of the level menu.

#include "engine/core/Ref.h"
#include "framework/core/BaseSingleton.h"
#include "framework/core/Event.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
class Object;
}  // namespace engine

class LevelManager;
class StartCam;

class GameManager : public Telvo::BaseSingleton<GameManager> {
public:
    // The coin balance as last published by the coin counter; 0 until it publishes.
    std::int32_t currentCoin = 0;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;

    // The START_GAME handler: initialises the menus, then broadcasts CHECK_LEVEL_COPMLETE.
    void StartGame(engine::Object* sender, Telvo::Event<engine::Object*>& e);

    // Saves and loads the next level's scene.
    void nextLevel();
    // Saves and loads the current level's scene again from its start.
    void retryLevel();

    [[nodiscard]] StartCam* startCam() const noexcept { return _startCam.get(); }
    // How many times START_GAME has started this level (0 or 1 in play).
    [[nodiscard]] int gamesStarted() const noexcept { return gamesStarted_; }

    static void reflect(engine::TypeBuilder<GameManager>& t);

private:
    void initialize();
    void loadLevel();

    // Calls `method` (no argument) of an authored manager through the method registry: the
    // menus and the map pieces live in libraries above this one.
    static void callAuthored(engine::Component* target, const char* field, const char* method);

    // The scene's menu manager and map-piece manager; their initalize() is called by name.
    engine::Ref<engine::Component> _uiManager;
    engine::Ref<LevelManager> _levelManager;
    engine::Ref<engine::Component> _pieceManager;
    engine::Ref<StartCam> _startCam;
    int gamesStarted_ = 0;
    bool switching_ = false;  // another level's scene replaces this one
};
