// Sound: the AudioManager with pooled sources and the sound switch, sound assets, music and the
// sound-effect player.
//
// A mixer routes every pooled source into its "Master" group, whose volume is the exposed
// parameter "MasterVolume" in decibels. BasicAudioSO assets pick a clip, pitch and volume at each
// play; a MusicSO plays a track from assets/Audio on a source of our own and fades it. The
// player maps an enumeration of ours to assets. With no sound device here the mix is rendered on
// the loopback device, so the program can measure what would be heard.

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "framework/audio/AudioManager.h"
#include "framework/audio/BaseAudioPlayer.h"
#include "framework/audio/BasicAudioSO.h"
#include "framework/audio/MusicSO.h"
#include "framework/core/Dispatcher.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

enum class Sfx { Click, Pop, Coin };
const char* audioTypeName(Sfx s) { return s == Sfx::Click ? "Click" : s == Sfx::Pop ? "Pop" : "Coin"; }
class SfxPlayer : public Telvo::BaseAudioPlayer<Sfx> {};

namespace {
// The loudness of what was mixed since the last call.
float level() {
    const std::vector<float> mix = engine::AudioOutput::current().takeCapture();
    double sum = 0;
    for (float v : mix) sum += static_cast<double>(v) * v;
    return mix.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(mix.size())));
}
}  // namespace

int main() {
    {
        engine::RuntimeOptions o;
        o.assetsDir = std::filesystem::path(TRIMLANDS_SOURCE_DIR) / "assets";
        engine::Runtime rt(o);
        engine::AudioOutput::current().open(engine::AudioOutputMode::Loopback);
        engine::AudioOutput::current().setCapture(true);
        engine::Scene& scene = rt.createScene("Audio");
        scene.createObject("Dispatcher").addComponent<Telvo::Dispatcher>();

        // The mixer is authored (assets/data/MainMixer.json: Master, SFX, Music); the sound
        // assets are made in code here, normally they are data assets too (see BasicAudioSO.h).
        auto* mainMixer = engine::Resources::load<engine::AudioMixer>("data/MainMixer");
        if (!mainMixer) {
            std::printf("audio: data/MainMixer is missing\n");
            return 1;
        }
        engine::AudioMixer& mixer = *mainMixer;
        engine::SceneObject& managerObject = scene.createObject("AudioManager");
        managerObject.setActive(false);
        auto& manager = managerObject.addComponent<Telvo::AudioManager>();
        manager._mixer = &mixer;
        managerObject.setActive(true);

        auto effect = [](const char* clip) -> Telvo::BasicAudioSO& {
            auto& so = engine::Resources::create<Telvo::BasicAudioSO>();
            so.setName(clip);
            so._clips.emplace_back(engine::AudioClip::load(std::string("Audio/") + clip));
            so._usePitch = true;
            so._pitch = Telvo::RangedFloat(1.0f, 1.5f);
            return so;
        };
        auto& player = scene.createObject("Player").addComponent<SfxPlayer>();
        player._audioList = {
            {Sfx::Click, &effect("Click")}, {Sfx::Pop, &effect("Pop")}, {Sfx::Coin, &effect("Coin")}};
        rt.step(1);
        float db = 0;
        mixer.getFloat("MasterVolume", db);
        std::printf("the manager set MasterVolume to %.0f dB at its start\n", db);
        mixer.setFloat("MasterVolume", 0.0f);

        std::printf("play Click and Pop (2D); Pop again only once\n");
        SfxPlayer::PlaySFX(Sfx::Click, false, false);
        SfxPlayer::PlaySFX(Sfx::Pop, false, true);
        SfxPlayer::PlaySFX(Sfx::Pop, false, true);  // Pop is still audible: nothing
        rt.step(6);
        std::printf("  level %.3f, %zu pooled sources in use\n", level(), manager.inUseAudioSources().size());
        rt.step(12);
        (void)level();
        std::printf("  after they end: %zu in use, %zu free\n", manager.inUseAudioSources().size(),
                    manager.availableAudioSources().size());
        SfxPlayer::PlaySFX(Sfx::Coin, true, false);  // reuses the source returned last
        rt.step(30);
        (void)level();
        const size_t pooled = manager.availableAudioSources().size() + manager.inUseAudioSources().size();

        std::printf("music: Music_Loop on our own source in the Music group, faded in over 1 s\n");
        auto& music = engine::Resources::create<Telvo::MusicSO>();
        music._assetName = "Music_Loop";
        music._volume = 0.8f;
        auto& musicSource = scene.createObject("Music").addComponent<engine::AudioSource>();
        musicSource.outputAudioMixerGroup = mixer.findMatchingGroups("Master/Music").front();  // -6 dB
        music.play(&musicSource);
        music.fadeIn(1.0f, &musicSource,
                     [] { std::printf("  [t=%.2f] the fade-in has ended\n", engine::Time::time()); });
        for (int i = 0; i < 3; ++i) {
            rt.step(20);
            std::printf("  [t=%.2f] volume %.2f, level %.3f\n", engine::Time::time(), musicSource.volume,
                        level());
        }
        (void)level();
        rt.step(30);
        std::printf("  [t=%.2f] at full volume: level %.3f\n", engine::Time::time(), level());

        // The switch stops what the manager plays; the music plays on our own source, outside the
        // manager, so we stop it ourselves.
        std::printf("sound switched off\n");
        manager.setIsSoundOn(false);
        music.stop(&musicSource);
        SfxPlayer::PlaySFX(Sfx::Coin, false, false);  // ignored while the sound is off
        rt.step(10);
        const float silent = level();
        std::printf("  level %.3f, %zu registered\n", silent, manager.playingAudioElements().size());

        std::printf("audio: done, 3 effects on %zu pooled sources, music faded in, %s when switched off\n",
                    pooled, silent == 0.0f ? "silent" : "still sounding");
    }
    return 0;
}
