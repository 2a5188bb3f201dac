/*
 * Wraps one UTF-8 text in a fixed binary envelope and unwraps it again. encode and decode mirror
 * each other field by field and share the record constants and int32 helpers, so a layout change
 * has to be made on both sides. decode walks the bytes from front to back and proves that enough
 * remain before it reads them. readFile adds the file access and puts the path into the errors.
 */
#include "framework/persistence/SaveFileFormat.h"

#include "engine/platform/FileSystem.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace Telvo {

namespace {

constexpr std::uint8_t kSerializationHeader = 0;
constexpr std::uint8_t kObjectString = 6;
constexpr std::uint8_t kMessageEnd = 11;
constexpr size_t kHeaderBytes = 17;       // record type + four int32
constexpr size_t kStringRecordBytes = 5;  // record type + object id
// A save file is a few kilobytes; anything this large is not one of ours.
constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;

// Shifting the unsigned form gives the same bytes on any host: 1 is written as 01 00 00 00 and -1
// as FF FF FF FF.
void putInt32(std::string& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xffu));
}

// The caller must have checked that four bytes exist from `at`. The cast to unsigned char keeps a
// byte of 0x80 or more from being sign-extended over the higher bits.
std::int32_t getInt32(std::string_view bytes, size_t at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<std::int32_t>(u);
}

[[noreturn]] void fail(std::string text) { throw SaveFileError(std::move(text)); }

// Reads bytes[at] without a bounds check, so callers compare the size first.
void expectRecord(std::string_view bytes, size_t at, std::uint8_t expected, const char* what) {
    const auto got = static_cast<unsigned char>(bytes[at]);
    if (got != expected)
        fail(fmt::format("byte {0} is record type {1}, expected {2} ({3})", at, got, expected, what));
}

void expectInt32(std::string_view bytes, size_t at, std::int32_t expected, const char* what) {
    const std::int32_t got = getInt32(bytes, at);
    if (got != expected) fail(fmt::format("{0} at byte {1} is {2}, expected {3}", what, at, got, expected));
}

}  // namespace

// Decodes one sequence at a time and returns the offset of its lead byte, even when a later byte
// of the sequence is the wrong one.
size_t SaveFileFormat::findInvalidUtf8(std::string_view text) noexcept {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        std::uint32_t cp;
        // The smallest code point that needs this length. C0 80 decodes to 0, which is below 0x80,
        // so it is rejected as overlong.
        std::uint32_t min;
        if ((c & 0xe0) == 0xc0) {
            len = 2, cp = c & 0x1fu, min = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3, cp = c & 0x0fu, min = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4, cp = c & 0x07u, min = 0x10000;
        } else {
            // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a sequence.
            return i;
        }
        // A sequence cut off by the end of the text stops here, before the loop would read past
        // it.
        if (n - i < len) return i;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xc0) != 0x80) return i;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (s[i + k] & 0x3fu);
        }
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return i;
        i += len;
    }
    return std::string_view::npos;
}

std::string SaveFileFormat::encode(std::string_view text) {
    // This limit also makes the narrowing of the size to 32 bits below lossless.
    if (text.size() > kMaxTextBytes) fail(fmt::format("the text is too long ({0} bytes)", text.size()));
    if (const size_t bad = findInvalidUtf8(text); bad != std::string_view::npos)
        fail(fmt::format("the text is not valid UTF-8 (byte {0} of the text)", bad));
    std::string out;
    // Five is the longest length prefix and one the message end, so the appends need no
    // reallocation.
    out.reserve(kHeaderBytes + kStringRecordBytes + 5 + text.size() + 1);
    out.push_back(static_cast<char>(kSerializationHeader));
    putInt32(out, 1);   // root object id
    putInt32(out, -1);  // header id
    putInt32(out, 1);   // major version
    putInt32(out, 0);   // minor version
    out.push_back(static_cast<char>(kObjectString));
    putInt32(out, 1);  // object id
    auto length = static_cast<std::uint32_t>(text.size());
    // The body runs at least once, so an empty text still gets its length byte 00. A length of 300
    // is written as AC 02: the low seven bits 0x2C with the high bit set, then 2.
    do {
        auto b = static_cast<unsigned char>(length & 0x7fu);
        length >>= 7;
        if (length) b |= 0x80u;
        out.push_back(static_cast<char>(b));
    } while (length);
    out.append(text);
    out.push_back(static_cast<char>(kMessageEnd));
    return out;
}

std::string SaveFileFormat::decode(std::string_view bytes) {
    if (bytes.empty()) fail("the file is empty");
    // Covers all fixed offsets below; the last int32 starts at 13 and ends at 16.
    if (bytes.size() < kHeaderBytes)
        fail(fmt::format("the stream ends after {0} bytes, inside the serialization header", bytes.size()));
    expectRecord(bytes, 0, kSerializationHeader, "serialization header");
    expectInt32(bytes, 1, 1, "the root object id");
    expectInt32(bytes, 5, -1, "the header id");
    expectInt32(bytes, 9, 1, "the major version");
    expectInt32(bytes, 13, 0, "the minor version");

    size_t at = kHeaderBytes;
    if (bytes.size() < at + kStringRecordBytes)
        fail(fmt::format("the stream ends after {0} bytes, inside the object string record", bytes.size()));
    expectRecord(bytes, at, kObjectString, "object string");
    expectInt32(bytes, at + 1, 1, "the object id");
    at += kStringRecordBytes;

    // The 7-bit length: at most five bytes, the last one without its high bit, no surplus bytes.
    const size_t prefixStart = at;
    // Five groups of seven bits make 35, more than 32 bits hold. The wider type lets an oversized
    // length reach the limit check instead of wrapping to a small one.
    std::uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
        if (at >= bytes.size()) fail(fmt::format("the stream ends at byte {0}, inside the text length", at));
        // Reached only when the fifth byte still announced another, so the shift never exceeds 28.
        if (at - prefixStart == 5)
            fail(fmt::format("the text length at byte {0} is longer than 5 bytes", prefixStart));
        const auto b = static_cast<unsigned char>(bytes[at++]);
        length |= static_cast<std::uint64_t>(b & 0x7fu) << shift;
        if (!(b & 0x80u)) {
            // A final zero byte adds nothing: 85 00 would mean 5, just as 05 does. A lone 00 is
            // the valid length of an empty text.
            if (b == 0 && at - prefixStart > 1)
                fail(fmt::format("the text length at byte {0} is not in its shortest form", prefixStart));
            break;
        }
    }
    if (length > kMaxTextBytes)
        fail(fmt::format("the text length at byte {0} is {1}, more than a stream may hold", prefixStart,
                         length));
    const size_t remaining = bytes.size() - at;
    if (length > remaining)
        fail(fmt::format("the text length {0} at byte {1} runs past the end of the stream ({2} bytes)",
                         length, prefixStart, bytes.size()));
    // Equality would leave no byte for the end record. Past this check, reading the byte after the
    // text stays in bounds.
    if (length == remaining)
        fail(fmt::format("the stream ends at byte {0}, before the message end record", bytes.size()));
    const std::string_view text = bytes.substr(at, static_cast<size_t>(length));
    // Adding `at` turns the offset within the text into an offset within the stream.
    if (const size_t bad = findInvalidUtf8(text); bad != std::string_view::npos)
        fail(fmt::format("the text is not valid UTF-8 (byte {0})", at + bad));
    at += static_cast<size_t>(length);
    expectRecord(bytes, at, kMessageEnd, "message end");
    ++at;
    if (at != bytes.size())
        fail(fmt::format("{0} bytes follow the message end record at byte {1}", bytes.size() - at, at - 1));
    return std::string(text);
}

std::string SaveFileFormat::readFile(const std::filesystem::path& path) {
    std::string bytes;
    try {
        bytes = engine::FileSystem::readText(path, kMaxFileBytes);
    } catch (const std::exception& e) {
        // Read failures are rethrown as SaveFileError, so callers handle one type for both
        // unreadable and malformed files.
        fail(e.what());  // names the file
    }
    try {
        return decode(bytes);
    } catch (const SaveFileError& e) {
        // decode knows only byte offsets, so the path is added here.
        fail(fmt::format("{0}: {1}", path.string(), e.what()));
    }
}

}  // namespace Telvo
