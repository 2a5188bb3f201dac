/*
 * Keeps a run's input as text that can be written, checked and played back. toText writes a
 * header, the frame times, the events and a checksum trailer; parse reads the same form back
 * through LineReader and throws at the first mismatch, and load and save put a file around the
 * two. In playback, frameTime gives the length of a frame and pushFrame feeds the events that are
 * due to Input, while the caller holds the cursor between calls. contentFingerprint and loadReplay
 * tie a recording to the assets it was made with.
 */
#include "engine/platform/InputRecording.h"

#include "engine/core/Runtime.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/InputModule.h"
#include "engine/platform/Screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace engine {

namespace {

// toText writes this word and parse demands it, so changing it makes existing recordings
// unreadable.
constexpr const char* kMagic = "trimlands-recording";
// The space is part of the trailer: parse cuts exactly these four characters off before it reads
// the digits.
constexpr std::string_view kTrailer = "end ";

// 64-bit FNV-1a: a byte is xored in first and the product, wrapping at 64 bits, is taken after.
// That order is part of the file format, since a stored checksum matches only the same sequence of
// steps. Empty input gives the starting value unchanged.
std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;
    // Read as unsigned, so that bytes from 0x80 up are not sign-extended into the upper bits of
    // the hash.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// parsePhase compares against these words too, so a change here alters writing and reading
// together.
const char* phaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Stationary:
            return "stationary";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Canceled:
            return "canceled";
    }
    return "began";
}

// Reads one line word by word and turns a failure into an error carrying the file name and line
// number. It keeps only a reference to the name, which has to outlive it, but its own copy of the
// text. Callers take the words in order and finish with end().
class LineReader {
public:
    LineReader(const std::string& name, int line, const std::string& text) : name_(name), line_(line), in_(text) {}
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(fmt::format("{0}: line {1}: {2}", name_, line_, what));
    }
    std::string word(const char* what) {
        std::string w;
        if (!(in_ >> w)) fail(fmt::format("{0} is missing", what));
        return w;
    }
    // Both bounds are inclusive. strtoll clamps a number too large for long long to the limit of
    // that type, so 99999999999999999999 still fails the range check as long as hi is below the
    // limit.
    long long integer(const char* what, long long lo, long long hi) {
        const std::string w = word(what);
        char* end = nullptr;
        const long long v = std::strtoll(w.c_str(), &end, 10);
        // The whole word has to be used up: 12x stops at the x and is refused instead of being
        // read as 12.
        if (end == w.c_str() || *end) fail(fmt::format("{0} '{1}' is not a whole number", what, w));
        if (v < lo || v > hi) fail(fmt::format("{0} {1} is outside {2}..{3}", what, v, lo, hi));
        return v;
    }
    float number(const char* what) {
        const std::string w = word(what);
        char* end = nullptr;
        const float v = std::strtof(w.c_str(), &end);
        // strtof accepts inf and nan and turns 1e99 into infinity; the finite check refuses all
        // three.
        if (end == w.c_str() || *end || !std::isfinite(v)) fail(fmt::format("{0} '{1}' is not a number", what, w));
        return v;
    }
    // Without this call surplus words would go unnoticed, and "scroll 31 0 -1 7" would pass as a
    // scroll.
    void end() {
        std::string rest;
        if (in_ >> rest) fail(fmt::format("unexpected '{0}' at the end of the line", rest));
    }

private:
    const std::string& name_;
    int line_;
    std::istringstream in_;
};

TouchPhase parsePhase(LineReader& r) {
    const std::string w = r.word("the touch phase");
    for (TouchPhase p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended,
                         TouchPhase::Canceled})
        if (w == phaseName(p)) return p;
    r.fail(fmt::format("'{0}' is not a touch phase (began, moved, stationary, ended, canceled)", w));
}

// Names are compared with toString, which toText also writes them with, so the text does not
// depend on the numeric codes. The search starts at 1, so code 0 is not matched.
int parseKey(LineReader& r) {
    const std::string w = r.word("the key");
    for (int k = 1; k < kKeyCodeCount; ++k)
        if (w == toString(static_cast<KeyCode>(k))) return k;
    r.fail(fmt::format("'{0}' is not a key name", w));
}

}  // namespace

// Finds the last entry that starts at or before the frame, which needs the list in rising order.
// With (0, 0.02) and (100, 0.04), frame 99 gives 0.02 and frame 100 gives 0.04.
float InputRecording::frameTime(long long frame) const {
    float t = 1.0f / 60.0f;
    for (const auto& [from, seconds] : frameTimes) {
        if (from > frame) break;
        t = seconds;
    }
    return t;
}

// Only changes are stored: 0.02 at frames 0 and 1, then 0.04 at frame 2, leaves (0, 0.02) and (2,
// 0.04). Calls have to begin at frame 0 and continue with rising frames; the order is not checked
// here, but parse refuses a file that breaks it.
void InputRecording::addFrameTime(long long frame, float seconds) {
    if (!frameTimes.empty() && frameTimes.back().second == seconds) return;
    frameTimes.emplace_back(frame, seconds);
}

// The caller starts the cursor at 0 and passes the same one back for rising frames. With events at
// frames 3, 3 and 5, the call for frame 3 pushes two and leaves the cursor at 2, frame 4 pushes
// none, and frame 5 pushes the last.
void InputRecording::pushFrame(long long frame, size_t& cursor) const {
    const int w = Screen::width(), h = Screen::height();
    const bool same = w == screenWidth && h == screenHeight;
    // One factor per axis: a 540x960 recording played on 1080x960 gets 2 and 1, so a changed
    // aspect ratio stretches positions. parse accepts no size below 1, so a parsed recording never
    // divides by zero here.
    const Vector2 scale(static_cast<float>(w) / static_cast<float>(screenWidth),
                        static_cast<float>(h) / static_cast<float>(screenHeight));
    const auto onScreen = [&](Vector2 p) { return same ? p : p * scale; };
    // Comparing with <= means that events of a skipped frame are pushed late, in their order,
    // rather than blocking those behind them.
    for (; cursor < events.size() && events[cursor].frame <= frame; ++cursor) {
        const InputEvent& e = events[cursor];
        switch (e.kind) {
            case InputEvent::Kind::Touch:
                Input::pushTouch(e.id, e.phase, onScreen(e.position));
                break;
            case InputEvent::Kind::MouseButton:
                Input::pushMouseButton(e.id, e.down);
                break;
            case InputEvent::Kind::MousePosition:
                Input::pushMousePosition(onScreen(e.position));
                break;
            case InputEvent::Kind::Scroll:
                // A scroll holds a delta, not a place on the screen, so it is not scaled.
                Input::pushScroll(e.position);
                break;
            case InputEvent::Kind::Key:
                Input::pushKey(static_cast<KeyCode>(e.id), e.down);
                break;
        }
    }
}

// Floats are formatted with the fewest digits that read back as the same float, so parse restores
// the exact values. The "lines" number counts the dt and event lines, which are all that stands
// between it and the trailer.
std::string InputRecording::toText() const {
    std::string out = fmt::format("{0} {1}\nseed {2}\ncontent {3}\nscreen {4} {5} {6}\nframes {7}\nlines {8}\n", kMagic,
                                  kVersion, seed, content, screenWidth, screenHeight, screenDpi, frames,
                                  frameTimes.size() + events.size());
    for (const auto& [from, seconds] : frameTimes) out += fmt::format("dt {0} {1}\n", from, seconds);
    for (const InputEvent& e : events) {
        switch (e.kind) {
            case InputEvent::Kind::Touch:
                out += fmt::format("touch {0} {1} {2} {3} {4}\n", e.frame, e.id, phaseName(e.phase), e.position.x,
                                   e.position.y);
                break;
            case InputEvent::Kind::MouseButton:
                out += fmt::format("mouse-button {0} {1} {2}\n", e.frame, e.id, e.down ? 1 : 0);
                break;
            case InputEvent::Kind::MousePosition:
                out += fmt::format("mouse-position {0} {1} {2}\n", e.frame, e.position.x, e.position.y);
                break;
            case InputEvent::Kind::Scroll:
                out += fmt::format("scroll {0} {1} {2}\n", e.frame, e.position.x, e.position.y);
                break;
            case InputEvent::Kind::Key:
                out += fmt::format("key {0} {1} {2}\n", e.frame, toString(static_cast<KeyCode>(e.id)), e.down ? 1 : 0);
                break;
        }
    }
    // The hash is computed from the text so far before the trailer is appended, so it covers the
    // newline just before "end" but not the trailer itself.
    out += fmt::format("{0}{1:016x}\n", kTrailer, fnv1a(out));
    return out;
}

// Works in two stages: line by line for syntax, ranges and order, then over the whole for missing
// entries, the line count and the last event's frame. The second stage has to wait for the end
// because the header entries may come in a different order.
InputRecording InputRecording::parse(const std::string& text, const std::string& name) {
    InputRecording rec;
    // The body is everything before the trailer, the last line. The header is checked first, so
    // that a file that is no recording (or one of another version) is told so.
    const size_t trailerAt = text.size() >= 2 ? text.rfind('\n', text.size() - 2) : std::string::npos;
    // The search skips a newline at the very end. For "a\nend x\n" it finds index 1, which makes
    // the body "a\n" and leaves "end x\n" as the trailer.
    const std::string_view body =
        trailerAt == std::string::npos ? std::string_view(text) : std::string_view(text).substr(0, trailerAt + 1);
    std::istringstream in{std::string(body)};
    std::string line;
    int number = 0;
    bool header = false, haveSeed = false, haveContent = false, haveFrames = false, haveScreen = false;
    // -1 means that no "lines" entry has been read yet; 0 is a valid count.
    long long lines = -1, entries = 0;
    long long lastFrame = 0;
    bool checked = false;
    // Once the header is read: the file must end with a complete trailer whose checksum matches.
    const auto checkTrailer = [&] {
        checked = true;
        const std::string_view last = std::string_view(text).substr(body.size());
        if (trailerAt == std::string::npos || !last.starts_with(kTrailer) || !text.ends_with('\n'))
            throw std::runtime_error(fmt::format(
                "{0}: cut short: the closing \"end\" line with the checksum is missing (record it again)", name));
        // The prefix and the final newline were both confirmed above, so the length cannot go
        // below zero. A carriage return before the newline would count as a 17th digit and be
        // refused.
        const std::string_view digits = last.substr(kTrailer.size(), last.size() - kTrailer.size() - 1);
        std::uint64_t sum = 0;
        bool hex = digits.size() == 16;
        for (char c : digits) {
            const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (v < 0) hex = false;
            sum = sum * 16 + static_cast<std::uint64_t>(v < 0 ? 0 : v);
        }
        if (!hex)
            throw std::runtime_error(
                fmt::format("{0}: the closing line must be \"end\" and 16 hex digits of the checksum", name));
        if (sum != fnv1a(body))
            throw std::runtime_error(fmt::format(
                "{0}: altered or damaged: the checksum {1:016x} does not match the {2} bytes before it", name, sum,
                body.size()));
    };
    while (std::getline(in, line)) {
        ++number;
        // Carriage returns are tolerated for parsing only; they are still bytes of the body and
        // count in the checksum.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank and comment lines advance the line number for messages but are left out of the
        // entry count.
        if (line.empty() || line[0] == '#') continue;
        LineReader r(name, number, line);
        const std::string key = r.word("the entry");
        if (!header) {
            if (key != kMagic) r.fail(fmt::format("not a recording (it must begin with \"{0} {1}\")", kMagic, kVersion));
            const long long v = r.integer("the version", 0, 1000000);
            if (v != kVersion)
                r.fail(fmt::format("version {0} cannot be read (this build reads {1}); record it again", v, kVersion));
            r.end();
            header = true;
            checkTrailer();
            continue;
        }
        // Runs before the key is examined, so the "lines" entry does not count itself, while
        // whatever entry follows it does.
        if (lines >= 0) ++entries;
        if (key == "seed") {
            rec.seed = static_cast<std::uint32_t>(r.integer("the seed", 0, 4294967295LL));
            haveSeed = true;
        } else if (key == "content") {
            rec.content = r.word("the content fingerprint");
            haveContent = true;
        } else if (key == "screen") {
            rec.screenWidth = static_cast<int>(r.integer("the screen width", 1, 16384));
            rec.screenHeight = static_cast<int>(r.integer("the screen height", 1, 16384));
            rec.screenDpi = r.number("the screen dpi");
            if (rec.screenDpi < 0 || rec.screenDpi > 10000) r.fail("the screen dpi must be 0 (unknown) to 10000");
            haveScreen = true;
        } else if (key == "frames") {
            rec.frames = r.integer("the frame count", 0, kMaxFrames);
            haveFrames = true;
        } else if (key == "lines") {
            if (lines >= 0) r.fail("the line count is given twice");
            lines = r.integer("the line count", 0, static_cast<long long>(kMaxBytes));
        } else if (key == "dt") {
            const long long from = r.integer("the frame", 0, kMaxFrames);
            const float seconds = r.number("the frame time");
            if (seconds <= 0 || seconds > 1) r.fail("the frame time must be above 0 and at most 1 second");
            if (!rec.frameTimes.empty() && from <= rec.frameTimes.back().first)
                r.fail("frame times must be in frame order");
            // Starting at 0 gives every frame of a parsed recording a stored time, so frameTime
            // does not fall back to its default.
            if (rec.frameTimes.empty() && from != 0) r.fail("the first frame time must start at frame 0");
            rec.frameTimes.emplace_back(from, seconds);
        } else {
            InputEvent e;
            if (key == "touch")
                e.kind = InputEvent::Kind::Touch;
            else if (key == "mouse-button")
                e.kind = InputEvent::Kind::MouseButton;
            else if (key == "mouse-position")
                e.kind = InputEvent::Kind::MousePosition;
            else if (key == "scroll")
                e.kind = InputEvent::Kind::Scroll;
            else if (key == "key")
                e.kind = InputEvent::Kind::Key;
            else
                r.fail(fmt::format("'{0}' is not an entry of a recording", key));
            e.frame = r.integer("the frame", 0, kMaxFrames);
            // Equal frames are allowed, since several events can belong to one frame. pushFrame
            // stops at the first later event, so an event out of order would be held up behind it.
            if (e.frame < lastFrame) r.fail("events must be in frame order");
            lastFrame = e.frame;
            switch (e.kind) {
                case InputEvent::Kind::Touch:
                    e.id = static_cast<int>(r.integer("the finger", 0, 1000));
                    e.phase = parsePhase(r);
                    // A braced list is evaluated from left to right, so x is sure to be read
                    // before y; ordinary function arguments would not promise that.
                    e.position = {r.number("x"), r.number("y")};
                    break;
                case InputEvent::Kind::MouseButton:
                    e.id = static_cast<int>(r.integer("the button", 0, Input::kMouseButtonCount - 1));
                    e.down = r.integer("down", 0, 1) == 1;
                    break;
                case InputEvent::Kind::MousePosition:
                case InputEvent::Kind::Scroll:
                    e.position = {r.number("x"), r.number("y")};
                    break;
                case InputEvent::Kind::Key:
                    e.id = parseKey(r);
                    e.down = r.integer("down", 0, 1) == 1;
                    break;
            }
            rec.events.push_back(e);
        }
        r.end();
    }
    if (!header) throw std::runtime_error(fmt::format("{0}: empty, not a recording", name));
    if (!checked) checkTrailer();
    const char* missing = !haveSeed      ? "seed"
                          : !haveContent ? "content"
                          : !haveScreen  ? "screen"
                          : !haveFrames  ? "frames"
                          : lines < 0    ? "lines"
                                         : nullptr;
    if (missing) throw std::runtime_error(fmt::format("{0}: the \"{1}\" entry is missing", name, missing));
    if (rec.frameTimes.empty()) throw std::runtime_error(fmt::format("{0}: the \"dt\" entry is missing", name));
    // Catches edits that come with a recomputed checksum, such as a deleted event line.
    if (entries != lines)
        throw std::runtime_error(fmt::format("{0}: {1} entry lines where the header says {2}: lines are missing or added",
                                             name, entries, lines));
    // The events are in frame order, so checking the last one covers them all. Frames count from
    // 0: with 3000 frames the last permitted event is at frame 2999.
    if (!rec.events.empty() && rec.events.back().frame >= rec.frames)
        throw std::runtime_error(fmt::format("{0}: an event at frame {1} lies past the {2} frames recorded", name,
                                             rec.events.back().frame, rec.frames));
    return rec;
}

// The path doubles as the name that parse puts in front of its messages.
InputRecording InputRecording::load(const std::filesystem::path& file) {
    return parse(FileSystem::readText(file, kMaxBytes), file.string());
}

void InputRecording::save(const std::filesystem::path& file) const {
    AtomicWrite how;
    how.makeFolder = false;
    FileSystem::writeAtomic(file, toText(), how);
}

// Hashes the relative path and then the bytes of one file after another into a single running
// value, using the same steps as fnv1a but in pieces, so that large assets need not fit in memory.
std::string contentFingerprint(const std::filesystem::path& assetsDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(assetsDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files.push_back(fs::relative(it->path(), assetsDir).generic_string());
    // Directory iteration has no fixed order; without the sort, identical folders could give
    // different fingerprints.
    std::sort(files.begin(), files.end());
    std::uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](const char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<unsigned char>(data[i]);
            h *= 1099511628211ull;
        }
    };
    std::vector<char> buffer(1 << 16);
    for (const std::string& f : files) {
        mix(f.c_str(), f.size() + 1);  // the terminator separates the name from the bytes
        std::ifstream in(assetsDir / f, std::ios::binary);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            // The last read usually comes up short and fails the stream, yet its bytes are in the
            // buffer, so they are mixed before the loop tests again. A 70000-byte file arrives as
            // 65536 and then 4464 bytes.
            mix(buffer.data(), static_cast<size_t>(in.gcount()));
        }
    }
    return fmt::format("{0:016x}", h);
}

void setInputObserver(std::function<void(const InputEvent&)> observer) {
    Runtime::current().module<InputModule>().setObserver(std::move(observer));
}

// Errors from load pass through unchanged. The fingerprints are compared as plain text, so the
// caller has to pass one in the form contentFingerprint returns.
InputRecording loadReplay(const std::filesystem::path& file, const std::string& content) {
    InputRecording r = InputRecording::load(file);
    if (r.content != content)
        throw std::runtime_error(fmt::format(
            "{0} was made with other content (fingerprint {1}; these assets: {2}); record it again with this content",
            file.string(), r.content, content));
    return r;
}

}  // namespace engine
