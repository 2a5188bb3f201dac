#pragma once
// The recording or replay of one run, as both runners set it up: the content fingerprint, the
// replay read and checked before the run starts, the seed, the input observed while recording,
// the frame times, and the recording written at the end.
//
//   RunRecorder rr;
//   if (!rr.prepare(options)) return 2;         // the message is printed
//   ... make the runtime ...
//   rr.start(rr.seed(fallback));
//   for (frame...) { dt = rr.frameTime(frame, dt); rr.pushFrame(frame); rt.tick(dt); }
//   rr.stop(framesRun);
//   if (!rr.save()) return <status>;

#include "app/runner/RunOptions.h"
#include "engine/platform/InputRecording.h"

#include <optional>

namespace runner {

class RunRecorder {
public:
    // Fingerprints the content and reads the replay when there is one. false (with the message
    // printed to stderr) for a replay that cannot be read, is cut or altered, or was made with
    // other content: the run should end with status 2.
    [[nodiscard]] bool prepare(const RunOptions& options);

    [[nodiscard]] bool replaying() const noexcept { return replay_.has_value(); }
    [[nodiscard]] bool recording() const noexcept { return !recordPath_.empty(); }
    // Null unless replaying.
    [[nodiscard]] const engine::InputRecording* replay() const noexcept { return replay_ ? &*replay_ : nullptr; }
    // The replay's seed, else the options', else `fallback`.
    [[nodiscard]] std::uint32_t seed(std::uint32_t fallback) const;
    // The replay's length, else `asked`.
    [[nodiscard]] long long frames(long long asked) const { return replay_ ? replay_->frames : asked; }

    // With the run's runtime current: seeds the random streams and, when recording, starts
    // observing the input feed.
    void start(std::uint32_t seed);
    // Gives the replayed screen to the current runtime (the headless runner: the run then sees
    // the screen it was recorded on).
    void reproduceScreen() const;
    // The frame time of `frame`: the replay's, else `dt`; kept when recording.
    float frameTime(long long frame, float dt);
    // Pushes the replay's events of `frame` into the input feed.
    void pushFrame(long long frame);
    // Stops observing; the recording covers `framesRun` frames on the current screen.
    void stop(long long framesRun);
    // Writes the recording (when recording). false with the message printed to stderr.
    [[nodiscard]] bool save(const char* who);

private:
    std::filesystem::path recordPath_;
    std::optional<std::uint32_t> seed_;
    std::optional<engine::InputRecording> replay_;
    engine::InputRecording recording_;
    size_t cursor_ = 0;
    bool observing_ = false;
};

}  // namespace runner
