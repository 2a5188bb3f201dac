#pragma once
// A recording of a run's input: every event pushed into the input feed with the frame it was
// pushed before, the frame times, the random seed and a fingerprint of the content it was made
// with. Played back into the same content with the same seed, it gives the same run.
//
// Text form, one entry per line ("#" starts a comment):
//   trimlands-recording 2
//   seed 5
//   content 9f0c2a...            (contentFingerprint of the assets folder)
//   screen 540 960 160           (the screen the run had: width and height in pixels, dpi)
//   frames 3000                  (frames the run lasted)
//   lines 1234                   (entry lines after this one, up to the trailer)
//   dt 0 0.016666668             (from frame 0 on, every frame advances this many seconds)
//   touch 12 0 began 540 480     (frame, finger, phase, x, y)
//   mouse-button 30 0 1          (frame, button, down)
//   mouse-position 30 270 480
//   scroll 31 0 -1
//   key 40 Alpha3 1              (frame, key, down)
//   end 5d1e0c...                (FNV-1a of every byte before this line, in hex; the last line)
// Positions are screen pixels of the recorded screen. Played on another screen size they are
// mapped onto it; the headless runner reproduces the recorded screen instead, so that the run is
// the same. A file that is cut short or altered fails the line count or the checksum.
#include "engine/math/Math.h"
#include "engine/platform/Input.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct InputEvent {
    enum class Kind { Touch, MouseButton, MousePosition, Scroll, Key };
    Kind kind = Kind::Touch;
    long long frame = 0;  // pushed before this frame's tick
    int id = 0;           // finger, button or key code
    TouchPhase phase = TouchPhase::Began;
    bool down = false;
    Vector2 position{0, 0};  // touch and mouse position, or the scroll delta

    bool operator==(const InputEvent&) const = default;
};

struct InputRecording {
    static constexpr int kVersion = 2;
    // Largest recording read: 64 MiB holds hours of busy input.
    static constexpr std::uintmax_t kMaxBytes = 64u * 1024u * 1024u;
    // Longest run a recording may claim: 10 million frames, 46 hours at 60 frames per second.
    static constexpr long long kMaxFrames = 10'000'000;

    std::uint32_t seed = 0;
    std::string content;  // fingerprint of the content the run was made with
    int screenWidth = 540;  // the screen of the recorded run, in pixels
    int screenHeight = 960;
    float screenDpi = 160;
    long long frames = 0;
    // (first frame, seconds per frame) in frame order; the first entry starts at frame 0.
    std::vector<std::pair<long long, float>> frameTimes;
    std::vector<InputEvent> events;  // in push order

    // The frame time of `frame` (1/60 s when there is none).
    [[nodiscard]] float frameTime(long long frame) const;
    // Appends a frame time, merging it with the last when equal.
    void addFrameTime(long long frame, float seconds);
    // Pushes the events of `frame` into the input feed of the current runtime; `cursor` is the
    // position of the next event to push and is advanced. Positions are mapped from the recorded
    // screen onto the current one (unchanged when the sizes are equal).
    void pushFrame(long long frame, size_t& cursor) const;

    [[nodiscard]] std::string toText() const;
    // Throws std::runtime_error "<name>: line <n>: <what is wrong>", or "<name>: <what is wrong>"
    // for a file cut short or altered.
    static InputRecording parse(const std::string& text, const std::string& name);
    // Reads through the guarded reader (regular files only, at most kMaxBytes).
    static InputRecording load(const std::filesystem::path& file);
    // Replaces the file atomically through the guarded writer (never through a link); throws
    // std::runtime_error when it cannot be written.
    void save(const std::filesystem::path& file) const;
};

// A fingerprint (64-bit FNV-1a, in hex) of every file under `assetsDir`: relative paths and bytes,
// in path order. Any change to the content changes it.
[[nodiscard]] std::string contentFingerprint(const std::filesystem::path& assetsDir);

// The recording in `file`, checked against the content it is to be replayed with (fingerprint
// `content`). Throws std::runtime_error, with a message for the user, for a recording that does not
// parse or was made with other content.
[[nodiscard]] InputRecording loadReplay(const std::filesystem::path& file, const std::string& content);

// Sends every event pushed into the current runtime's input feed to `observer` (empty: none).
void setInputObserver(std::function<void(const InputEvent&)> observer);

}  // namespace engine
