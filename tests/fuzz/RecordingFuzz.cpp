// Fuzzes input recordings (the text --replay reads). Checked properties:
// - no input crashes, hangs or trips the sanitizers; what is refused is refused with a message;
// - what is accepted keeps its promises: no event lies past the frames recorded, the frame count
//   stays within the cap, and the recording's own text reads back as the same recording.

#include "engine/platform/InputRecording.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <stdexcept>
#include <string>

using fuzz::violated;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::InputRecording r;
    try {
        r = engine::InputRecording::parse(text, "fuzz.rec");
    } catch (const std::runtime_error& e) {
        if (std::string(e.what()).rfind("fuzz.rec: ", 0) != 0) violated("a refusal does not name the file");
        return 0;
    }
    if (r.frames < 0 || r.frames > engine::InputRecording::kMaxFrames) violated("the frame count is out of range");
    if (!r.events.empty() && r.events.back().frame >= r.frames) violated("an event lies past the frames");
    const std::string again = r.toText();
    engine::InputRecording back;
    try {
        back = engine::InputRecording::parse(again, "again.rec");
    } catch (const std::runtime_error&) {
        violated("an accepted recording's own text is refused");
    }
    if (back.events != r.events || back.frameTimes != r.frameTimes || back.seed != r.seed ||
        back.frames != r.frames || back.content != r.content)
        violated("an accepted recording does not round-trip");
    return 0;
}
