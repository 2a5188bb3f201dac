#pragma once
// The byte layout of a save file: a binary object stream whose root object is one string.
//
//   1 byte   record type 0 (serialization header)
//   4 bytes  root object id 1, header id -1, major version 1, minor version 0 (int32, little-endian)
//   1 byte   record type 6 (object string)
//   4 bytes  object id 1
//   1-5      byte length of the text, 7 bits per byte, low bits first, high bit = more follows
//   n bytes  the text, UTF-8
//   1 byte   record type 11 (message end)
//
// The writer produces exactly this; the reader accepts exactly this and nothing else: every byte
// it relies on is checked, the length prefix must be in its shortest form, the text must be valid
// UTF-8 and nothing may follow the message end. A rejected stream throws SaveFileError naming the
// byte at fault.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Telvo {

class SaveFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SaveFileFormat {
public:
    // Longest text a stream may hold (the length prefix is a signed 32-bit count).
    static constexpr std::uint32_t kMaxTextBytes = 0x7fffffffu;

    // The stream holding `text`. Throws SaveFileError when the text is not valid UTF-8 (it could
    // not be read back) or too long.
    [[nodiscard]] static std::string encode(std::string_view text);
    // The text held by `bytes`. Throws SaveFileError with the fault and the byte offset.
    [[nodiscard]] static std::string decode(std::string_view bytes);

    // Reads and decodes a file; the error names the file. Throws SaveFileError also when the
    // file cannot be opened or read.
    [[nodiscard]] static std::string readFile(const std::filesystem::path& path);

    // The first invalid byte of `text` as UTF-8 (overlong forms, surrogates and code points past
    // U+10FFFF count as invalid), or npos when it is valid.
    [[nodiscard]] static size_t findInvalidUtf8(std::string_view text) noexcept;
};

}  // namespace Telvo
