#pragma once
// JSON text to Value and back. Writing is compact (no whitespace); single-precision numbers are
// written in their shortest exact form, so 0.1f is written "0.1" and reads back as 0.1f.

#include "engine/reflect/Value.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::json {

// A parse failure; what() names the source (when given) and the position.
class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses one JSON document; a leading UTF-8 byte-order mark is skipped. Invalid UTF-8, trailing
// content and malformed text throw ParseError.
Value parse(std::string_view text, std::string_view sourceName = {});
std::string write(const Value& v);
// Indented text, for files people edit.
std::string writePretty(const Value& v);

}  // namespace engine::json
