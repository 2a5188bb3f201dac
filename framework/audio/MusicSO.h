#pragma once
// A music track loaded by name from "Audio/" under the assets folder, played on a source the
// caller owns, with fades tweened on the source's volume.
//
//   {"type": "MusicSO", "fields": {"_assetName": "Theme", "_volume": 0.8}}
//   theme->play(&musicSource); theme->fadeIn(2.0f, &musicSource, nullptr);

#include "engine/assets/Asset.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

#include <functional>
#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

class MusicSO : public engine::Asset {
public:
    static constexpr const char* kBasePath = "Audio/";

    [[nodiscard]] std::string assetFullPath() const { return std::string(kBasePath) + _assetName; }

    // Loads the clip once; a missing or undecodable file is logged and leaves `_music` empty.
    void cache();
    void play(engine::AudioSource* source);
    void stop(engine::AudioSource* source);
    void pause(engine::AudioSource* source);
    void resume(engine::AudioSource* source);
    // Tweens the source's volume from 0 to `_volume` (InExpo); playback is not started here.
    void fadeIn(float duration, engine::AudioSource* source, std::function<void()> onComplete);
    // Tweens the source's volume to 0 (InExpo), then stops the source.
    void fadeOut(float duration, engine::AudioSource* source, std::function<void()> onComplete);

    // Authored fields.
    engine::Ref<engine::AudioClip> _music;
    std::string _assetName;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = true;
    engine::Ref<engine::AudioSource> _audioSource;  // authored and kept; no operation reads it

    static void reflect(engine::TypeBuilder<MusicSO>& t);

private:
    void startTrace(engine::AudioSource* source, float startVolume, bool fadeIn);
};

}  // namespace Telvo
