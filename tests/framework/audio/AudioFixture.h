#pragma once
// A scene with a dispatcher, a mixer with a "Master" group and an audio manager, on the loopback
// output, and short synthesised clips.

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "framework/audio/AudioManager.h"
#include "framework/audio/BasicAudioSO.h"
#include "framework/core/Dispatcher.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <string>

namespace audio_test {

class AudioFixture : public testing_support::RuntimeTest {
protected:
    AudioFixture() {
        engine::AudioOutput::current().open(engine::AudioOutputMode::Loopback);
        engine::AudioOutput::current().setCapture(true);
        scene().createObject("Dispatcher").addComponent<Telvo::Dispatcher>();
        mixer = &engine::Resources::create<engine::AudioMixer>();
        mixer->groups = {{"Master", "", 0, "MasterVolume"}};
        mixer->awake();
    }

    // The manager on an object of its own, its pool on another ("Pool").
    Telvo::AudioManager& makeManager(engine::AudioMixer* withMixer) {
        engine::SceneObject& pool = scene().createObject("Pool");
        engine::SceneObject& o = scene().createObject("AudioManager");
        o.setActive(false);
        auto& m = o.addComponent<Telvo::AudioManager>();
        m._mixer = withMixer;
        m._audioParent = &pool.transform();
        o.setActive(true);
        return m;
    }

    // A mono 440 Hz clip of `seconds`, kept by the asset database.
    engine::AudioClip* clip(const std::string& name, float seconds) {
        auto c = engine::AudioClip::create(name, sine(440.0f, seconds, 0.25f), 1, 44100);
        engine::AudioClip* raw = c.get();
        engine::Resources::adopt(std::move(c), {});
        return raw;
    }

    Telvo::BasicAudioSO& sound(const std::string& name, std::vector<engine::AudioClip*> clips) {
        auto& so = engine::Resources::create<Telvo::BasicAudioSO>();
        so.setName(name);
        for (engine::AudioClip* c : clips) so._clips.emplace_back(c);
        return so;
    }

    std::vector<float> render(int n) {
        frames(n);
        return engine::AudioOutput::current().takeCapture();
    }

    engine::AudioMixer* mixer = nullptr;
};

}  // namespace audio_test
