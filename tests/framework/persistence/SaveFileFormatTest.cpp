/*
 * Checks the byte layout that wraps a save text: a fixed header, one string record with a length
 * prefix, the UTF-8 text and an end byte. Expected streams are put together by hand from bytes()
 * and stream(), so encode and decode are measured against a fixed layout and not just against each
 * other. Damaged streams go through faultOf, which turns the refusal into a message that can be
 * compared.
 */
#include "framework/persistence/SaveFileFormat.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using Telvo::SaveFileError;
using Telvo::SaveFileFormat;

namespace {

// Builds the string byte by byte because the data contains zeros, which would end a plain literal
// early, and values above 127, which need the cast to char.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

// 17 bytes with little-endian integers: record type at 0, root object id at 1, header id at 5 (all
// ff, so -1), major version at 9 and minor version at 13.
const std::string kHeader = bytes({0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0});
// Record type at byte 17 and object id at 18 to 21, so the length prefix starts at byte 22.
const std::string kStringRecord = bytes({6, 1, 0, 0, 0});
const std::string kEnd = bytes({11});

// The prefix is passed in rather than computed, so a test can pair a text with a wrong or badly
// formed length.
std::string stream(const std::string& prefix, const std::string& text) {
    return kHeader + kStringRecord + prefix + text + kEnd;
}

// Only SaveFileError is caught; another exception type escapes and fails the calling test.
std::string faultOf(const std::string& s) {
    try {
        (void)SaveFileFormat::decode(s);
    } catch (const SaveFileError& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(SaveFileFormatTest, WritesTheHeaderTheStringRecordAndTheMessageEnd) {
    EXPECT_EQ(SaveFileFormat::encode(R"({"a":1})"), stream(bytes({7}), R"({"a":1})"));
}

TEST(SaveFileFormatTest, LengthPrefixIsSevenBitsPerByteLowBitsFirst) {
    // The high bit of a byte says that more follow. For 300 the low seven bits are 0x2c, which
    // becomes 0xac with that bit set, and 300 >> 7 leaves 2. The other rows sit on both sides of
    // the points where the prefix grows: 127/128 and 16383/16384.
    const struct {
        size_t length;
        std::string prefix;
    } cases[] = {
        {0, bytes({0x00})},         {127, bytes({0x7f})},         {128, bytes({0x80, 0x01})},
        {300, bytes({0xac, 0x02})}, {16383, bytes({0xff, 0x7f})}, {16384, bytes({0x80, 0x80, 0x01})},
    };
    for (const auto& c : cases) {
        const std::string text(c.length, 'x');
        const std::string encoded = SaveFileFormat::encode(text);
        EXPECT_EQ(encoded, stream(c.prefix, text)) << c.length;
        EXPECT_EQ(SaveFileFormat::decode(encoded), text) << c.length;
    }
}

TEST(SaveFileFormatTest, RejectsEveryStreamThatIsNotExactlyOneStringRecord) {
    const std::string ok = stream(bytes({2}), "{}");
    // Changes one byte in a copy of a valid stream, so each such row has a single fault.
    auto with = [&](size_t at, int value) {
        std::string s = ok;
        s[at] = static_cast<char>(value);
        return s;
    };
    // The overlong prefix 82 00 does decode to 2, the correct length, but is refused because 02 is
    // shorter. ff ff ff ff 0f decodes to 4294967295, above the 31-bit limit. In the stray byte row
    // the text starts at byte 23 with "{", which puts 0x80 at byte 24. The surrogate row encodes
    // U+D800, and f4 90 80 80 would be U+110000.
    const struct {
        const char* name;
        std::string input;
        const char* fault;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"inside the header", kHeader.substr(0, 9), "ends after 9 bytes, inside the serialization header"},
        {"header record type", with(0, 1), "byte 0 is record type 1, expected 0"},
        {"root object id", with(1, 2), "the root object id at byte 1 is 2, expected 1"},
        {"header id", with(8, 0x7f), "the header id at byte 5"},
        {"major version", with(9, 2), "the major version at byte 9 is 2"},
        {"minor version", with(13, 1), "the minor version at byte 13 is 1"},
        {"inside the string record", kHeader + bytes({6, 1}), "inside the object string record"},
        {"object string record type", with(17, 5), "byte 17 is record type 5, expected 6"},
        {"object id", with(18, 3), "the object id at byte 18 is 3"},
        {"no length", kHeader + kStringRecord, "inside the text length"},
        {"unfinished length", kHeader + kStringRecord + bytes({0x80, 0x80}), "inside the text length"},
        {"six length bytes", stream(bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x00}), ""), "longer than 5 bytes"},
        {"length beyond 31 bits", stream(bytes({0xff, 0xff, 0xff, 0xff, 0x0f}), ""),
         "more than a stream may hold"},
        {"overlong length", stream(bytes({0x82, 0x00}), "{}"), "not in its shortest form"},
        {"length past the end", kHeader + kStringRecord + bytes({50}) + "{}" + kEnd, "runs past the end"},
        {"no message end", kHeader + kStringRecord + bytes({2}) + "{}", "before the message end record"},
        {"wrong end record", with(ok.size() - 1, 12), "is record type 12, expected 11"},
        {"trailing bytes", ok + "x", "1 bytes follow the message end record"},
        {"stray continuation byte", stream(bytes({3}), "{\x80}"), "not valid UTF-8 (byte 24)"},
        {"overlong slash", stream(bytes({4}), "{\xc0\xaf}"), "not valid UTF-8"},
        {"surrogate", stream(bytes({5}), "{\xed\xa0\x80}"), "not valid UTF-8"},
        {"past U+10FFFF", stream(bytes({6}), "{\xf4\x90\x80\x80}"), "not valid UTF-8"},
        {"cut sequence", stream(bytes({2}), "{\xe2"), "not valid UTF-8"},
    };
    // Matching the message, not just the exception, shows that a row was refused for its own
    // reason and not by an earlier check.
    for (const auto& c : cases)
        EXPECT_NE(faultOf(c.input).find(c.fault), std::string::npos) << c.name << ": " << faultOf(c.input);
    // Multi-byte UTF-8 that is valid passes through untouched.
    EXPECT_EQ(
        SaveFileFormat::decode(SaveFileFormat::encode("{\"n\":\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"}")),
        "{\"n\":\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"}");
}

TEST(SaveFileFormatTest, RefusesToWriteTextItCouldNotReadBack) {
    // decode would refuse this byte, so encode must fail before such a text reaches a file.
    EXPECT_THROW((void)SaveFileFormat::encode("{\"n\":\"\xff\"}"), SaveFileError);
}

TEST(SaveFileFormatTest, ReadFileNamesTheFileInEveryFault) {
    testing_support::TempDir dir;
    // The header alone is valid as far as it goes, so the fault appears after exactly 17 bytes.
    const auto bad = dir.write("X_0.sdata", kHeader);
    try {
        (void)SaveFileFormat::readFile(bad);
        FAIL() << "accepted a truncated file";
    } catch (const SaveFileError& e) {
        EXPECT_NE(std::string(e.what()).find(bad.string() + ": the stream ends after 17 bytes"),
                  std::string::npos)
            << e.what();
    }
    // A missing file raises the same type as a damaged one, so one catch covers both.
    EXPECT_THROW((void)SaveFileFormat::readFile(dir.path() / "missing.sdata"), SaveFileError);
    EXPECT_EQ(SaveFileFormat::readFile(dir.write("Y_0.sdata", SaveFileFormat::encode("{}"))), "{}");
}

}  // namespace
