#pragma once
// The level's sounds: turns the game's events into the sound-effect player's effects — hair
// stacked, coins in and out, a piece opening, an upgrade, the level completed — and starts the
// music loop when play begins. (A cut has no event: HairCut plays it.) The audio manager's switch,
// kept by SoundSettings from the saved `sound` flag, silences all of it.

#include "engine/core/Component.h"
#include "framework/core/Event.h"
#include "game/ui/UpgradeUI.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
class Object;
class SceneObject;
}  // namespace engine

class GameSounds : public engine::Component {
public:
    void onEnable() override;
    void onDisable() override;

    void onStartGame(engine::Object* sender, Telvo::Event<engine::Object*>& e);
    void onLevelCompleted(engine::Object* sender, Telvo::Event<engine::Object*>& e);
    void onOpenPiece(engine::Object* sender, Telvo::Event<engine::SceneObject*>& e);
    void onStackHair(engine::Object* sender, Telvo::Event<engine::SceneObject*>& e);
    void onUpgrade(engine::Object* sender, Telvo::Event<UpgradeUI::UpgradeType>& e);
    void onUpdateCoin(engine::Object* sender, Telvo::Event<std::int32_t>& e);

    static void reflect(engine::TypeBuilder<GameSounds>& t);
};
