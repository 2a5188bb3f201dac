#include "engine/audio/AudioOutput.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifdef __EMSCRIPTEN__
// The browser's OpenAL (on Web Audio) has no extension header and no loopback device; its output
// is always there once the page was touched.
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
#else
#include <AL/alext.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace engine {

namespace {

// The output of each runtime. Looked up here rather than through the runtime's module table, so
// that clips and sources destroyed while the runtime tears its modules down find it gone.
std::map<const Runtime*, AudioOutput*>& outputs() {
    static std::map<const Runtime*, AudioOutput*> m;
    return m;
}

// Whether a sound device could be there at all: a sound card, a sound server's socket, or a
// driver choice made by the user. Asking the library when there is none makes the sound system
// print a screen of errors before it gives up.
bool maySoundDeviceExist() {
#ifdef __EMSCRIPTEN__
    return true;
#endif
    std::error_code ec;
    if (std::getenv("ALSOFT_DRIVERS") || std::getenv("PULSE_SERVER")) return true;
    if (std::filesystem::exists("/dev/snd", ec) || std::filesystem::exists("/dev/dsp", ec)) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
        const std::filesystem::path dir(run);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) ||
            std::filesystem::exists(dir / "pipewire-0", ec))
            return true;
    }
    return false;
}

}  // namespace

struct AudioOutput::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;

    void makeCurrent() const {
        if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }
    ~Device() {
        if (context) {
            // The context is released before it is destroyed, and destroyed before its device is
            // closed, the order OpenAL asks for.
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

AudioOutput::AudioOutput() : runtime_(Runtime::currentOrNull()) {
    // The runtime is remembered so that the destructor can remove this entry whichever runtime is
    // current by then.
    if (runtime_) outputs()[runtime_] = this;
}

AudioOutput::~AudioOutput() {
    // Leaving the map comes first, so find() no longer hands out this object. Sources and clips
    // can outlive the output, so their handles are zeroed below; a later output would otherwise
    // take them for its own.
    if (runtime_) outputs().erase(runtime_);
    for (AudioSource* s : sources_) s->state_ = AudioSource::State::Stopped;
    for (AudioSource* s : bound_) {
        s->alSource_ = 0;
        s->boundClip_ = nullptr;
    }
    for (auto& b : buffers_) const_cast<AudioClip*>(b.first)->buffer_ = 0;
    device_.reset();  // the context takes its sources and buffers with it
}

AudioOutput& AudioOutput::current() { return Runtime::current().module<AudioOutput>(); }

// Unlike current(), this never creates the output, which suits stop and teardown paths where there
// may be nothing to undo.
AudioOutput* AudioOutput::find() noexcept {
    auto& m = outputs();
    auto it = m.find(Runtime::currentOrNull());
    return it == m.end() ? nullptr : it->second;
}

AudioOutput::Kind AudioOutput::open(AudioOutputMode mode) {
    if (kind_ != Kind::Closed) return kind_;
    auto dev = std::make_unique<Device>();
    if (mode == AudioOutputMode::Auto && maySoundDeviceExist()) {
        dev->device = alcOpenDevice(nullptr);
        if (dev->device) {
#ifdef __EMSCRIPTEN__
            const ALCint attrs[] = {0};
#else
            const ALCint attrs[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
#endif
            dev->context = alcCreateContext(dev->device, attrs);
            if (dev->context) {
                device_ = std::move(dev);
                kind_ = Kind::Device;
                device_->makeCurrent();
                alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
                return kind_;
            }
            alcCloseDevice(dev->device);
            dev->device = nullptr;
        }
    }
#ifndef __EMSCRIPTEN__
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        dev->render =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        dev->device = openLoopback && dev->render ? openLoopback(nullptr) : nullptr;
        if (dev->device) {
            const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                    ALC_STEREO_SOFT,
                                    ALC_FORMAT_TYPE_SOFT,
                                    ALC_FLOAT_SOFT,
                                    ALC_FREQUENCY,
                                    kLoopbackRate,
                                    ALC_HRTF_SOFT,
                                    ALC_FALSE,
                                    0};
            dev->context = alcCreateContext(dev->device, attrs);
        }
        if (dev->context) {
            device_ = std::move(dev);
            kind_ = Kind::Loopback;
            device_->makeCurrent();
            alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
            Log::info(
                mode == AudioOutputMode::Auto
                    ? "[AudioOutput::open] No sound device: sounds are mixed on the loopback device and "
                      "the output is discarded"
                    : "[AudioOutput::open] Sounds are mixed on the loopback device and the output is "
                      "discarded");
            return kind_;
        }
    }
#endif
    kind_ = Kind::Silent;
    Log::warning(
        "[AudioOutput::open] No sound device and no loopback device: sounds keep their timing but "
        "are not mixed");
    return kind_;
}

void AudioOutput::setCapture(bool on) {
    capturing_ = on;
    // Switching capture off drops whatever has not been taken, so call takeCapture first.
    if (!on) capture_.clear();
}

std::vector<float> AudioOutput::takeCapture() {
    std::vector<float> out = std::move(capture_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    capture_.clear();
    return out;
}

// Uploads a clip once and caches the buffer in the clip, so sources playing the same clip share
// it. Needs a current context; returns 0 when no buffer can be made.
unsigned AudioOutput::bufferFor(const AudioClip& c) {
    if (c.buffer_) return c.buffer_;
    ALuint buf = 0;
    alGenBuffers(1, &buf);
    if (!buf) return 0;
    std::vector<ALshort> pcm(c.data().size());
    // Clamping comes before the narrowing, where an overdriven sample would otherwise wrap: 1.2
    // becomes 32767, and 0.5 becomes 16383.5, rounded to 16384.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<ALshort>(std::lround(std::clamp(c.data()[i], -1.0f, 1.0f) * 32767.0f));
    alBufferData(buf, c.channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(ALshort)), c.frequency());
    const_cast<AudioClip&>(c).buffer_ = buf;
    // Recorded so that forgetClip can delete the buffer and the destructor can reset the clip's
    // handle.
    buffers_.emplace_back(&c, buf);
    return buf;
}

void AudioOutput::bind(AudioSource& s) {
    if (!device_ || !device_->context) return;
    device_->makeCurrent();
    if (!s.alSource_) {
        ALuint id = 0;
        // An error left by an earlier call would read as this one's, and the id made would be lost.
        (void)alGetError();
        alGenSources(1, &id);
        if (alGetError() != AL_NO_ERROR || !id) {
            if (id && alIsSource(id)) alDeleteSources(1, &id);
            return;
        }
        s.alSource_ = id;
        bound_.push_back(&s);
        alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(id, AL_MAX_GAIN, 10.0f);  // mixer groups may raise a source by up to +20 dB
    }
    const AudioClip* c = s.clip.get();
    if (s.boundClip_ != c) {
        alSourceStop(s.alSource_);
        alSourcei(s.alSource_, AL_BUFFER, c ? static_cast<ALint>(bufferFor(*c)) : 0);
        s.boundClip_ = c;
    }
}

void AudioOutput::sync(AudioSource& s) {
    if (!s.alSource_) return;
    const ALuint id = s.alSource_;
    alSourcef(id, AL_GAIN, s.effectiveGain());
    alSourcef(id, AL_PITCH, std::max(s.pitch, 0.0f));
    alSourcei(id, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    alSourcef(id, AL_REFERENCE_DISTANCE, std::max(s.minDistance, 0.0001f));
    // Keeps the far limit from falling below the near one.
    alSourcef(id, AL_MAX_DISTANCE, std::max(s.maxDistance, s.minDistance));
    // Positions are given relative to the listener; a 2D share pulls the sound into the listener.
    const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    Vector3 rel(0.0f);
    if (blend > 0) {
        const Vector3 p = s.transform().position();
        AudioListener* l = AudioListener::active();
        rel = l ? l->transform().inverseTransformDirection(p - l->transform().position()) : p;
        // Blending shortens the offset, which also softens the fall-off: at distance 10 with
        // minDistance 1, a blend of 0.5 places the sound at 5, for a gain of 1/5 instead of 1/10.
        rel *= blend;
    }
    // Our world is left-handed (+Z forward); the mixer's is right-handed (-Z forward).
    alSource3f(id, AL_POSITION, rel.x, rel.y, -rel.z);
}

namespace {
// Where in its clip a source's time falls: a looping source's time runs on past the clip's end,
// and a seek past the end is not something every mixer takes (the browser's fails outright).
float clipOffset(const AudioSource& s) {
    const AudioClip* c = s.clip.get();
    const double len = c ? c->length() : 0.0;
    const double t = std::max(static_cast<double>(s.time()), 0.0);
    if (len <= 0.0) return 0.0f;
    // Kept a millisecond inside the clip: the mixer's own idea of its length may round below ours.
    return static_cast<float>(std::clamp(s.loop ? std::fmod(t, len) : t, 0.0, std::max(len - 1e-3, 0.0)));
}
}  // namespace

void AudioOutput::startSource(AudioSource& s) {
    if (kind_ == Kind::Closed) open();
    s.playingClip_ = s.clip.get();
    if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
    if (!device_ || !device_->context) return;
    bind(s);
    if (!s.alSource_) return;
    sync(s);
    ALint state = 0;
    alGetSourcei(s.alSource_, AL_SOURCE_STATE, &state);
    if (state != AL_PAUSED) {
        // Back to the clip's start first: a source that played to its end has no buffer left to
        // seek in, which the browser's mixer does not survive.
        alSourceRewind(s.alSource_);
        alSourcef(s.alSource_, AL_SEC_OFFSET, clipOffset(s));
    }
    alSourcePlay(s.alSource_);
}

void AudioOutput::stopSource(AudioSource& s) {
    // The OpenAL source stays bound for the next play; forgetSource is what deletes it.
    std::erase(sources_, &s);
    if (device_ && device_->context && s.alSource_) {
        device_->makeCurrent();
        alSourceStop(s.alSource_);
    }
}

void AudioOutput::pauseSource(AudioSource& s) {
    if (device_ && device_->context && s.alSource_) {
        device_->makeCurrent();
        alSourcePause(s.alSource_);
    }
}

void AudioOutput::seekSource(AudioSource& s) {
    if (device_ && device_->context && s.alSource_) {
        device_->makeCurrent();
        ALint state = 0;
        alGetSourcei(s.alSource_, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) alSourceRewind(s.alSource_);  // see startSource
        alSourcef(s.alSource_, AL_SEC_OFFSET, clipOffset(s));
    }
}

// May be called twice for one source, from onDestroy and again from the destructor: the second
// call finds no entries and a zero handle.
void AudioOutput::forgetSource(AudioSource& s) {
    std::erase(sources_, &s);
    std::erase(bound_, &s);
    if (device_ && device_->context && s.alSource_) {
        device_->makeCurrent();
        alSourceStop(s.alSource_);
        alDeleteSources(1, &s.alSource_);
    }
    s.alSource_ = 0;
    s.boundClip_ = nullptr;
}

void AudioOutput::forgetClip(AudioClip& c) {
    auto it = std::find_if(buffers_.begin(), buffers_.end(), [&](auto& b) { return b.first == &c; });
    if (it == buffers_.end()) return;
    if (device_ && device_->context) {
        device_->makeCurrent();
        // Sources still holding the buffer let go of it first, or it cannot be deleted.
        for (AudioSource* s : bound_) {
            if (s->boundClip_ != &c || !s->alSource_) continue;
            alSourceStop(s->alSource_);
            alSourcei(s->alSource_, AL_BUFFER, 0);
            s->boundClip_ = nullptr;
            // Playing and paused sources lose their sound here, so they are reset as well. Erasing
            // from sources_ does not disturb this loop, which walks bound_.
            if (s->state_ != AudioSource::State::Stopped) {
                s->state_ = AudioSource::State::Stopped;
                s->time_ = 0;
                std::erase(sources_, s);
            }
        }
        alDeleteBuffers(1, &it->second);
    }
    c.buffer_ = 0;
    buffers_.erase(it);
}

void AudioOutput::onLateUpdate() {
    // A source given another clip (or whose clip is gone) stops; it never plays one clip with
    // the timing of another.
    std::vector<AudioSource*> changed;
    // Collected first because stop() erases from sources_, which would invalidate the iteration.
    for (AudioSource* s : sources_)
        if (s->clip.get() != s->playingClip_) changed.push_back(s);
    for (AudioSource* s : changed) s->stop();
    const bool mixing = device_ && device_->context;
    if (mixing) {
        device_->makeCurrent();
        alListenerf(AL_GAIN, AudioListener::volume());
        for (AudioSource* s : sources_) sync(*s);
    }
    const double dt = Time::unscaledDeltaTime();
    if (mixing && kind_ == Kind::Loopback && dt > 0) {
        // The fraction of a sample frame is carried over so the mix does not drift: at 144 fps a
        // step is 306.25 frames, rendered as 306, 306, 306 and 307.
        pendingFrames_ += dt * kLoopbackRate;
        const auto frames = static_cast<long long>(pendingFrames_);
        pendingFrames_ -= static_cast<double>(frames);
        if (frames > 0) {
            scratch_.resize(static_cast<size_t>(frames) * kLoopbackChannels);
            // Rendering precedes the playhead step, so a clip that ends in this frame still gets
            // its last samples mixed.
            device_->render(device_->device, scratch_.data(), static_cast<ALCsizei>(frames));
            if (capturing_) capture_.insert(capture_.end(), scratch_.begin(), scratch_.end());
        }
    }
    // Playheads: the clip ends when its length has played at the source's pitch.
    std::vector<AudioSource*> ended;
    for (AudioSource* s : sources_) {
        if (s->state_ != AudioSource::State::Playing) continue;
        const AudioClip* c = s->clip.get();
        const double len = c ? c->length() : 0.0;
        s->time_ += dt * std::max(s->pitch, 0.0f);
        // A clip without length ends even when looped, which also keeps a zero divisor out of
        // fmod.
        if (len <= 0) {
            ended.push_back(s);
        } else if (s->time_ >= len) {
            if (s->loop)
                s->time_ = std::fmod(s->time_, len);
            else
                ended.push_back(s);
        }
    }
    for (AudioSource* s : ended) {
        s->state_ = AudioSource::State::Stopped;
        s->time_ = 0;
        stopSource(*s);
    }
}

}  // namespace engine
