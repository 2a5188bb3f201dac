#pragma once
// Keeps the audio manager's sound switch and the saved `sound` flag of the main state asset in
// step, so that a player's choice survives a relaunch: every audio manager that a loaded scene
// brings is switched as the player last left it, and when its switch changes the flag is written
// back and saved. Lives with the start-up objects, as a persistent singleton.

#include "engine/core/Ref.h"
#include "framework/audio/AudioManager.h"
#include "framework/core/SingletonDontDestroy.h"

namespace engine {
template <class T>
class TypeBuilder;
}

class SoundSettings : public Telvo::SingletonDontDestroy<SoundSettings> {
public:
    // Registers, and listens for scene loads: a new scene's audio manager is switched before any
    // of its components start.
    void awake() override;
    void start() override;
    void onDestroy() override;
    // Saves the flag when the switch of the current audio manager has changed.
    void lateUpdate() override;

    // The audio manager last switched from the saved flag, or nullptr.
    [[nodiscard]] Telvo::AudioManager* audioManager() const noexcept { return _appliedTo.get(); }

    static void reflect(engine::TypeBuilder<SoundSettings>& t);

private:
    void applyToManager();

    engine::Ref<Telvo::AudioManager> _appliedTo;
    int _sceneLoadedToken = 0;
};
