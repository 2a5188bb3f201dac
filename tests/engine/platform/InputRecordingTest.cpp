/*
 * Builds one small recording, turns it into text and checks that parse gives back the same
 * recording or refuses a changed text with a fitting message. Damage is made in two ways: by
 * editing the text, which leaves the checksum stale, and by changing the recording before toText,
 * or computing the checksum anew, so that the later checks are reached. The last test goes through
 * files, with load and save.
 */
#include "engine/platform/InputRecording.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <stdexcept>

using namespace engine;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Two frame times and three events make the five entry lines the header test counts on. The events
// lie at frames 3, 4 and 30, all below the 40 frames, so the sample itself is valid.
InputRecording sample() {
    InputRecording r;
    r.seed = 7;
    r.content = "0123456789abcdef";
    r.screenWidth = 720;
    r.screenHeight = 1280;
    r.screenDpi = 320;
    r.frames = 40;
    r.addFrameTime(0, 1.0f / 60.0f);
    r.addFrameTime(20, 1.0f / 30.0f);
    InputEvent touch;
    touch.frame = 3;
    touch.position = {270.25f, 480.5f};
    r.events.push_back(touch);
    // The same object is changed and pushed again, so the end of the touch keeps the position of
    // its start.
    touch.frame = 4;
    touch.phase = TouchPhase::Ended;
    r.events.push_back(touch);
    InputEvent key;
    key.kind = InputEvent::Kind::Key;
    key.frame = 30;
    key.id = static_cast<int>(KeyCode::Alpha3);
    key.down = true;
    r.events.push_back(key);
    return r;
}

std::string faultOf(const std::string& text) {
    try {
        (void)InputRecording::parse(text, "run.rec");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(InputRecordingTest, RoundTripsWithItsScreenAndEveryEvent) {
    const InputRecording r = sample();
    const InputRecording back = InputRecording::parse(r.toText(), "run.rec");
    EXPECT_EQ(back.seed, 7u);
    EXPECT_EQ(back.content, r.content);
    EXPECT_EQ(back.screenWidth, 720);
    EXPECT_EQ(back.screenHeight, 1280);
    EXPECT_EQ(back.screenDpi, 320.0f);
    EXPECT_EQ(back.frames, 40);
    // 1/60 and 1/30 have no exact binary or short decimal form, so the text must carry enough
    // digits to give the same floats back.
    EXPECT_EQ(back.frameTimes, r.frameTimes);
    EXPECT_EQ(back.events, r.events);
    EXPECT_EQ(back.toText(), r.toText());
}

// Cut anywhere, at a line end or inside a line, a recording is refused: it would replay another game.
TEST(InputRecordingTest, ACutOrAlteredFileIsRefusedWithWhatIsWrong) {
    const std::string text = sample().toText();
    // The longest prefix lacks just the final byte and must still be refused.
    for (size_t cut = 1; cut < text.size(); ++cut) {
        const std::string fault = faultOf(text.substr(0, cut));
        EXPECT_NE(fault, "(accepted)") << "cut at byte " << cut;
        // True once at least one byte of the second line is there. Shorter cuts may be refused for
        // their first line instead, so only the refusal is checked.
        if (cut > text.find('\n') + 1)
            EXPECT_NE(fault.find("cut short"), std::string::npos) << "cut at byte " << cut << ": " << fault;
    }
    const struct {
        const char* what;
        const char* from;
        const char* to;
        const char* fault;
    } cases[] = {
        {"a touch moved", "270.25 480.5", "270.25 481.5", "altered or damaged: the checksum"},
        {"a longer run", "frames 40", "frames 41", "altered or damaged: the checksum"},
        {"a junk checksum", "\nend ", "\nend zz", "16 hex digits of the checksum"},
        {"the old format", "trimlands-recording 2", "trimlands-recording 1", "version 1 cannot be read"},
        {"no recording", "trimlands-recording 2", "something else", "line 1: not a recording"},
    };
    // Each edit leaves the checksum stale, yet the last two rows expect a message about the first
    // line: that line must be judged before the checksum. With "frames 41" every event still fits,
    // so the checksum alone gives it away.
    for (const auto& c : cases) {
        std::string altered = text;
        const size_t at = altered.find(c.from);
        // Stops when the sample's text no longer holds the wording to replace; replace at npos
        // would throw out_of_range without naming the case.
        ASSERT_NE(at, std::string::npos) << c.what;
        altered.replace(at, std::string(c.from).size(), c.to);
        const std::string fault = faultOf(altered);
        EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": " << fault;
    }
}

// The header must agree with the body: the line count, and a length no one could sit through.
TEST(InputRecordingTest, TheHeaderIsCheckedAgainstTheLines) {
    // toText writes a checksum over the changed values, so parse gets past it to the check meant
    // here.
    InputRecording r = sample();
    r.frames = 1'000'000'000;
    EXPECT_NE(faultOf(r.toText()).find("the frame count 1000000000 is outside 0..10000000"), std::string::npos)
        << faultOf(r.toText());
    r = sample();
    // Frames count from 0: 30 of them end at frame 29.
    r.frames = 30;  // the key at frame 30 lies past it
    EXPECT_NE(faultOf(r.toText()).find("an event at frame 30 lies past the 30 frames"), std::string::npos);
    // A line taken out, with a checksum made to fit, still fails the count.
    std::string text = sample().toText();
    // The + 1 takes the newline along, so no empty line stays behind.
    text.erase(text.find("key "), text.find('\n', text.find("key ")) - text.find("key ") + 1);
    text.erase(text.rfind("end "));
    std::uint64_t h = 14695981039346656037ull;
    // Runs over everything before the "end" line, its last newline included. The product wraps
    // modulo 2^64, and unsigned char keeps a byte above 127 from being sign-extended into the high
    // bits.
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    text += fmt::format("end {0:016x}\n", h);
    EXPECT_NE(faultOf(text).find("4 entry lines where the header says 5"), std::string::npos) << faultOf(text);
}

TEST(InputRecordingTest, LoadReadsOnlyRegularFilesUpToTheCap) {
    TempDir dir;
    const fs::path fifo = dir.path() / "fifo.rec";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const auto loadFault = [](const fs::path& p) -> std::string {
        try {
            (void)InputRecording::load(p);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(accepted)";
    };
    EXPECT_NE(loadFault(fifo).find("is a FIFO, not a regular file"), std::string::npos);
    EXPECT_NE(loadFault("/dev/zero").find("is a character device"), std::string::npos);
    const fs::path big = dir.write("big.rec", "");
    // Grows the empty file to one byte over the cap without writing that many bytes. The content
    // is no recording either, so the message must be the one about size.
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(InputRecording::kMaxBytes + 1)), 0);
    EXPECT_NE(loadFault(big).find("is too large"), std::string::npos);

    const fs::path saved = dir.path() / "run.rec";
    sample().save(saved);
    EXPECT_EQ(InputRecording::load(saved).events, sample().events);
}

}  // namespace
