/*
 * Plays one sound effect per game event. While the component is enabled its handlers are
 * registered as listeners, and each handler passes a fixed effect to the shared audio player. No
 * state is kept between events, and only the coin handler looks at the value an event carries.
 */
#include "game/ui/GameSounds.h"

#include "engine/reflect/TypeRegistry.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/core/TelvoExtensions.h"
#include "game/flow/Events.h"

using Telvo::AudioFX;
using Telvo::AudioPlayer;
using Telvo::TelvoExtensions;

void GameSounds::onEnable() {
    TelvoExtensions::addListener(*this, Events::START_GAME, &GameSounds::onStartGame);
    TelvoExtensions::addListener(*this, Events::LEVEL_COMPLETED, &GameSounds::onLevelCompleted);
    TelvoExtensions::addListener(*this, Events::OPEN_PIECE, &GameSounds::onOpenPiece);
    TelvoExtensions::addListener(*this, Events::STACK_HAIR, &GameSounds::onStackHair);
    TelvoExtensions::addListener(*this, Events::UPGRADE, &GameSounds::onUpgrade);
    TelvoExtensions::addListener(*this, Events::UPDATE_COIN, &GameSounds::onUpdateCoin);
}

// Mirrors onEnable pair by pair. A listener added there needs its removal here, or it would stay
// registered while the component is disabled and be added again at the next enable.
void GameSounds::onDisable() {
    TelvoExtensions::removeListener(*this, Events::START_GAME, &GameSounds::onStartGame);
    TelvoExtensions::removeListener(*this, Events::LEVEL_COMPLETED, &GameSounds::onLevelCompleted);
    TelvoExtensions::removeListener(*this, Events::OPEN_PIECE, &GameSounds::onOpenPiece);
    TelvoExtensions::removeListener(*this, Events::STACK_HAIR, &GameSounds::onStackHair);
    TelvoExtensions::removeListener(*this, Events::UPGRADE, &GameSounds::onUpgrade);
    TelvoExtensions::removeListener(*this, Events::UPDATE_COIN, &GameSounds::onUpdateCoin);
}

void GameSounds::onStartGame(engine::Object*, Telvo::Event<engine::Object*>&) {
    AudioPlayer::PlaySFX(AudioFX::Music, false, true);
}

void GameSounds::onLevelCompleted(engine::Object*, Telvo::Event<engine::Object*>&) {
    AudioPlayer::PlaySFX(AudioFX::LevelComplete, false, false);
}

void GameSounds::onOpenPiece(engine::Object*, Telvo::Event<engine::SceneObject*>&) {
    AudioPlayer::PlaySFX(AudioFX::PieceOpen, false, false);
}

void GameSounds::onStackHair(engine::Object*, Telvo::Event<engine::SceneObject*>&) {
    AudioPlayer::PlaySFX(AudioFX::PickUp, false, false);
}

// UIManager::Upgrade dispatches this event for the selected row, so the sound answers the request
// itself; nothing here checks whether an upgrade followed, and every kind sounds the same.
void GameSounds::onUpgrade(engine::Object*, Telvo::Event<UpgradeUI::UpgradeType>&) {
    AudioPlayer::PlaySFX(AudioFX::Upgrade, false, false);
}

// The sign of the event's value picks the effect: 5 plays Sell, -1 plays Pay, and 0 plays nothing.
// The size of the amount makes no difference.
void GameSounds::onUpdateCoin(engine::Object*, Telvo::Event<std::int32_t>& e) {
    // Paying sends one coin a frame: one clink at a time, not one per coin.
    if (e.data() > 0)
        AudioPlayer::PlaySFX(AudioFX::Sell, false, false);
    else if (e.data() < 0)
        AudioPlayer::PlaySFX(AudioFX::Pay, false, true);
}

// There are no fields to expose, but the registration below still names this function's type.
void GameSounds::reflect(engine::TypeBuilder<GameSounds>&) {}

ENGINE_TYPE(GameSounds, engine::Component)
