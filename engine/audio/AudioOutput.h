#pragma once
// The runtime's sound output: mixes every playing AudioSource through the mixer groups and the
// active AudioListener. It opens the default sound device when there is one; where there is none
// (servers, CI, the headless runner) the same mix is rendered in step with the frames on a
// loopback device and discarded, so that tests can capture and measure what would be heard.
// Without a sound library at all, sources still keep their state and timing.
//
// Made on first use; AudioSource and AudioClip talk to it, game code rarely needs it.

#include "engine/core/Runtime.h"

#include <memory>
#include <vector>

namespace engine {

class AudioClip;
class AudioSource;

enum class AudioOutputMode {
    Auto,      // the default device, else the loopback device (no device is asked for on a
               // machine without a sound card or sound server)
    Loopback,  // always the loopback device (headless runs, tests)
};

class AudioOutput final : public RuntimeModule {
public:
    enum class Kind { Closed, Device, Loopback, Silent };
    // Sample rate and channel count of the loopback mix.
    static constexpr int kLoopbackRate = 44100;
    static constexpr int kLoopbackChannels = 2;

    AudioOutput();
    ~AudioOutput() override;

    // The output of the current runtime, made on first use.
    [[nodiscard]] static AudioOutput& current();
    // The output of the current runtime, or nullptr when none has been made.
    [[nodiscard]] static AudioOutput* find() noexcept;

    // Opens the output; only the first call (or the first play) chooses. Returns the kind opened.
    Kind open(AudioOutputMode mode = AudioOutputMode::Auto);
    [[nodiscard]] Kind kind() const noexcept { return kind_; }

    // While on, the loopback mix of every frame is kept: interleaved stereo floats at
    // kLoopbackRate. takeCapture hands over what was kept so far and empties it.
    void setCapture(bool on);
    [[nodiscard]] std::vector<float> takeCapture();

    // Sources being played or paused.
    [[nodiscard]] int activeSourceCount() const noexcept { return static_cast<int>(sources_.size()); }

    // Called by AudioSource and AudioClip.
    void startSource(AudioSource& s);
    void stopSource(AudioSource& s);
    void pauseSource(AudioSource& s);
    void seekSource(AudioSource& s);
    void forgetSource(AudioSource& s);
    void forgetClip(AudioClip& c);

    // Pushes source settings and the listener to the mixer, renders the loopback mix for this
    // frame, then advances every playhead and ends the clips that have played out.
    void onLateUpdate() override;
    [[nodiscard]] int order() const override { return 100; }

private:
    struct Device;
    void sync(AudioSource& s);
    unsigned bufferFor(const AudioClip& c);
    void bind(AudioSource& s);

    std::unique_ptr<Device> device_;
    Kind kind_ = Kind::Closed;
    std::vector<AudioSource*> sources_;  // playing or paused
    std::vector<AudioSource*> bound_;    // holding a mixer source
    std::vector<std::pair<const AudioClip*, unsigned>> buffers_;
    std::vector<float> capture_;
    std::vector<float> scratch_;
    bool capturing_ = false;
    double pendingFrames_ = 0;
    const Runtime* runtime_ = nullptr;
};

}  // namespace engine
