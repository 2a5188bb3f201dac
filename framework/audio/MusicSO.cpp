/*
 * Plays a music track on the caller's source and fades its volume, acting on the source directly
 * instead of through the AudioManager. A fade runs a tween that changes the volume beside a
 * Dispatcher routine that only logs it. Call play() before fadeIn(), since play() starts the sound
 * and sets the full volume.
 */
#include "framework/audio/MusicSO.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "framework/core/Dispatcher.h"

#include <fmt/format.h>

namespace Telvo {

void MusicSO::cache() {
    // A clip already set, by an earlier load or as an authored field, is kept and `_assetName` is
    // not used. After a failed load the next call tries again.
    if (_music) return;
    _music = engine::AudioClip::load(assetFullPath());
}

void MusicSO::play(engine::AudioSource* source) {
    if (!source) return;
    cache();
    source->clip = _music.get();
    source->volume = _volume;
    source->pitch = _pitch;
    source->loop = _loop;
    source->play();
}

void MusicSO::stop(engine::AudioSource* source) {
    if (source) source->stop();
}

void MusicSO::pause(engine::AudioSource* source) {
    if (source) source->pause();
}

void MusicSO::resume(engine::AudioSource* source) {
    if (source) source->play();
}

namespace {

// Logs the volume every frame while it is below where the fade started, then the completion.
engine::Routine trace(engine::Ref<engine::AudioSource> source, float startVolume, bool fadeIn) {
    const char* running = fadeIn ? "************ FadeIn Volume: {0}" : "************ FadeOut Volume: {0}";
    const char* done = fadeIn ? "************ FadeIn Completed music: {0} Volume: {1}"
                              : "************ FadeOut Completed music: {0} Volume: {1}";
    // The reference is read anew each frame because the source may be destroyed between frames;
    // the routine then ends without a completion line.
    while (engine::AudioSource* s = source.get()) {
        if (s->volume < startVolume) {
            engine::Log::infoFormat(running, s->volume);
        } else {
            const engine::AudioClip* clip = s->clip.get();
            engine::Log::infoFormat(done, clip ? clip->name() : std::string("null"), s->volume);
            co_return;
        }
        co_await engine::nextFrame();
    }
}

// The tween outlives this call, so both functions hold a Ref: with the source gone they read 0 and
// write nothing. InExpo changes slowly at first: halfway through a fade from 0 to 0.8 the volume
// is only about 0.025.
engine::Tween volumeTween(engine::AudioSource* source, float to, float duration) {
    engine::Ref<engine::AudioSource> ref(source);
    return engine::Tweens::to<float>([ref] { return ref ? ref->volume : 0.0f; },
                                     [ref](float v) {
                                         if (ref) ref->volume = v;
                                     },
                                     to, duration, source)
        .setEase(engine::Ease::InExpo);
}

}  // namespace

void MusicSO::startTrace(engine::AudioSource* source, float startVolume, bool fadeIn) {
    // Without a Dispatcher only the log is lost; the fade still runs.
    if (Dispatcher* d = Dispatcher::instance()) d->startRoutine(trace(source, startVolume, fadeIn));
}

void MusicSO::fadeIn(float duration, engine::AudioSource* source, std::function<void()> onComplete) {
    if (!source) return;
    // Read before the volume is zeroed, for the trace to compare against. The tween itself ends at
    // `_volume`, whatever the volume was before.
    const float startVolume = source->volume;
    source->volume = 0.0f;
    startTrace(source, startVolume, true);
    volumeTween(source, _volume, duration).onComplete([cb = std::move(onComplete)]() mutable {
        if (!cb) return;
        // Moved to a local so that the function stays alive during the call even if the callback
        // destroys the tween holding this lambda.
        auto call = std::move(cb);
        call();
    });
}

void MusicSO::fadeOut(float duration, engine::AudioSource* source, std::function<void()> onComplete) {
    if (!source) return;
    const float startVolume = source->volume;
    startTrace(source, startVolume, false);
    engine::Ref<engine::AudioSource> ref(source);
    volumeTween(source, 0.0f, duration).onComplete([ref, cb = std::move(onComplete)]() mutable {
        // Stopped before the callback runs, so the callback can start another track on the same
        // source. The volume stays at 0 until something such as play() sets it.
        if (ref) ref->stop();
        if (!cb) return;
        auto call = std::move(cb);
        call();
    });
}

void MusicSO::reflect(engine::TypeBuilder<MusicSO>& t) {
    t.field("_music", &MusicSO::_music)
        .field("_assetName", &MusicSO::_assetName)
        .field("_volume", &MusicSO::_volume)
        .field("_pitch", &MusicSO::_pitch)
        .field("_loop", &MusicSO::_loop)
        .field("_audioSource", &MusicSO::_audioSource);
}

ENGINE_TYPE(MusicSO, engine::Asset)

}  // namespace Telvo
