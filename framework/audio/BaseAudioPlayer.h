#pragma once
// Plays sound effects by a value of a game-defined enumeration instead of by asset: a persistent
// table maps values to basic sound assets and forwards to the scene's audio manager, always on
// pooled sources. The static entry points find the player themselves:
//
//   AudioPlayer::PlaySFX(AudioFX::Pop, false, true);   // 2D, not while a Pop still sounds
//
// The enumeration names its values for messages through an `audioTypeName(TAudioType)` found
// next to it (its number is used otherwise). The player keeps no state besides its table; the
// audio manager is looked up anew on every call, since it lives with its scene.

#include "engine/core/Log.h"
#include "framework/audio/AudioData.h"
#include "framework/audio/AudioManager.h"
#include "framework/core/SingletonDontDestroy.h"

#include <fmt/format.h>

#include <string>
#include <type_traits>
#include <vector>

namespace Telvo {

template <class TAudioType>
class BaseAudioPlayer : public SingletonDontDestroy<BaseAudioPlayer<TAudioType>> {
    using Self = BaseAudioPlayer<TAudioType>;

public:
    // Authored: searched front to back, the first matching row wins.
    std::vector<AudioData<TAudioType>> _audioList;

    static void PlaySFX(TAudioType soundFX, bool mode3D, bool onlyOnce) {
        if (onlyOnce && IsPlaying(soundFX)) return;
        if (Self* p = Self::instance()) p->playSFX(soundFX, mode3D);
    }
    static void StopSFX(TAudioType soundFX) {
        if (Self* p = Self::instance()) p->stopSFX(soundFX);
    }
    [[nodiscard]] static bool IsPlaying(TAudioType soundFX) {
        Self* p = Self::instance();
        return p && p->isPlaying(soundFX);
    }
    [[nodiscard]] static AudioSO* BringAuidoSO(TAudioType soundFX) {
        Self* p = Self::instance();
        return p ? p->bringAudioSO(soundFX) : nullptr;
    }
    static void StopAllSFX() {
        if (Self* p = Self::instance()) p->stopAllSFX();
    }

    void playSFX(TAudioType soundFX, bool mode3D) {
        const AudioData<TAudioType>* row = find(soundFX);
        if (!row) {
            engine::Log::info(
                fmt::format("[AudioPlayer::playerSFX] Could not found SFX: '{0}'", nameOf(soundFX)));
            return;
        }
        if (AudioManager* m = AudioManager::instance()) m->play(row->audio.get(), mode3D);
    }
    void stopSFX(TAudioType soundFX) {
        const AudioData<TAudioType>* row = find(soundFX);
        if (!row) return;
        if (AudioManager* m = AudioManager::instance()) m->stop(row->audio.get());
    }
    [[nodiscard]] bool isPlaying(TAudioType soundFX) const {
        const AudioData<TAudioType>* row = find(soundFX);
        AudioManager* m = row ? AudioManager::instance() : nullptr;
        return m && m->isPlaying(row->audio.get());
    }
    [[nodiscard]] AudioSO* bringAudioSO(TAudioType soundFX) const {
        const AudioData<TAudioType>* row = find(soundFX);
        return row ? row->audio.get() : nullptr;
    }
    void stopAllSFX() {
        // A copy: a stop may reach code that edits the table.
        const std::vector<AudioData<TAudioType>> rows = _audioList;
        for (const AudioData<TAudioType>& row : rows)
            if (AudioManager* m = AudioManager::instance()) m->stop(row.audio.get());
    }

    static void reflect(engine::TypeBuilder<Self>& t) { t.field("_audioList", &Self::_audioList); }

protected:
    BaseAudioPlayer() = default;

private:
    const AudioData<TAudioType>* find(TAudioType soundFX) const {
        for (const AudioData<TAudioType>& row : _audioList)
            if (row.soundFX == soundFX) return &row;
        return nullptr;
    }
    static std::string nameOf(TAudioType v) {
        if constexpr (requires { audioTypeName(v); })
            return std::string(audioTypeName(v));
        else
            return std::to_string(static_cast<long long>(v));
    }
};

}  // namespace Telvo
