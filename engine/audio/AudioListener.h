#pragma once
// Marks where the scene is heard from. Any number may exist; the enabled listener enabled most
// recently is the active one (when it is disabled the previous enabled one takes over again).
// The audio output places its listener at the active listener's transform each frame.

#include "engine/core/Component.h"

#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

class AudioListener : public Component {
public:
    AudioListener();
    ~AudioListener() override;

    // The active listener of the current runtime, or nullptr when none is enabled.
    [[nodiscard]] static AudioListener* active();
    // Every enabled listener of the current runtime, in the order they were enabled.
    [[nodiscard]] static const std::vector<AudioListener*>& enabledListeners();

    // The gain of everything heard, 0..1 (1 by default); per runtime.
    [[nodiscard]] static float volume();
    static void setVolume(float volume);

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<AudioListener>& t);
};

}  // namespace engine
