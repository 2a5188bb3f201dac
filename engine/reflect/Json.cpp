/*
 * Converts JSON text to Value trees and back, using nlohmann's parser for reading and its own
 * writer for output. parse first scans the raw text for excessive nesting and NUL bytes, then lets
 * the library build its tree, which fromNlohmann copies node by node. Both output functions share
 * the recursive writeValue and differ only in the indent they pass and the closing newline.
 * Failures of the library's parser are rethrown as ParseError, so callers need not know the
 * library.
 */
#include "engine/reflect/Json.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

namespace engine::json {
namespace {

using nj = nlohmann::ordered_json;

// Recurses once per nesting level; parse calls it only after tooDeep has bounded the depth.
Value fromNlohmann(const nj& j) {
    switch (j.type()) {
        case nj::value_t::null:
            return Value();
        case nj::value_t::boolean:
            return Value(j.get<bool>());
        case nj::value_t::number_integer:
            return Value(j.get<std::int64_t>());
        case nj::value_t::number_unsigned: {
            const auto u = j.get<std::uint64_t>();
            // Value holds signed 64-bit integers, so a larger number becomes a double and may lose
            // its last digits: 9223372036854775807 stays an integer, 9223372036854775808 does not.
            if (u > static_cast<std::uint64_t>(INT64_MAX)) return Value(static_cast<double>(u));
            return Value(static_cast<std::int64_t>(u));
        }
        case nj::value_t::number_float:
            return Value(j.get<double>());
        case nj::value_t::string:
            return Value(j.get<std::string>());
        case nj::value_t::array: {
            Value a = Value::array();
            for (auto& e : j) a.push(fromNlohmann(e));
            return a;
        }
        case nj::value_t::object: {
            Value o = Value::object();
            // ordered_json iterates in the order of the text, so members are handed to the Value
            // in that order rather than sorted by key.
            for (auto it = j.begin(); it != j.end(); ++it) o.set(it.key(), fromNlohmann(it.value()));
            return o;
        }
        default:
            // The remaining types, binary and discarded, do not come from parsing text. This
            // exception is not one of nlohmann's, so it would pass parse's catch without a source
            // name.
            throw ParseError("unsupported JSON value");
    }
}

void writeString(std::string& out, const std::string& s) {
    out.push_back('"');
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20)
                    out += fmt::format("\\u{:04x}", c);
                else
                    out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

void writeNumber(std::string& out, const Value& v) {
    const double d = v.asDouble();
    if (!std::isfinite(d)) {
        out += "0";  // JSON has no infinities or NaN
        return;
    }
    // Narrowing back to float before formatting is what gives the short text: 0.1f held as a
    // double would print as 0.10000000149011612, but as a float prints 0.1.
    std::string s = v.isSingle() ? fmt::format("{}", static_cast<float>(d)) : fmt::format("{}", d);
    // fmt writes integral doubles without a fraction ("1"); keep them numbers all the same.
    if (s.find_first_of("eE") != std::string::npos && s.find('.') == std::string::npos) {
        // "1e+20" is valid JSON as it stands.
    }
    out += s;
}

void writeValue(std::string& out, const Value& v, int indent, int depth) {
    // A negative indent turns this into a no-op, which makes the output compact. With indent 2,
    // members at depth 3 start after 6 spaces.
    auto newline = [&](int d) {
        if (indent < 0) return;
        out.push_back('\n');
        out.append(static_cast<size_t>(d * indent), ' ');
    };
    switch (v.kind()) {
        case Value::Kind::Null:
            out += "null";
            break;
        case Value::Kind::Bool:
            out += v.asBool() ? "true" : "false";
            break;
        case Value::Kind::Int:
            out += fmt::format("{}", v.asInt());
            break;
        case Value::Kind::Float:
            writeNumber(out, v);
            break;
        case Value::Kind::String:
            writeString(out, v.asString());
            break;
        case Value::Kind::Array: {
            out.push_back('[');
            const auto& a = v.asArray();
            for (size_t i = 0; i < a.size(); ++i) {
                if (i) out.push_back(',');
                newline(depth + 1);
                writeValue(out, a[i], indent, depth + 1);
            }
            // Skipped for an empty array, which therefore stays "[]" on one line; objects below do
            // the same.
            if (!a.empty()) newline(depth);
            out.push_back(']');
            break;
        }
        case Value::Kind::Object: {
            out.push_back('{');
            const auto& m = v.members();
            for (size_t i = 0; i < m.size(); ++i) {
                if (i) out.push_back(',');
                newline(depth + 1);
                writeString(out, m[i].first);
                out.push_back(':');
                if (indent >= 0) out.push_back(' ');
                writeValue(out, m[i].second, indent, depth + 1);
            }
            if (!m.empty()) newline(depth);
            out.push_back('}');
            break;
        }
    }
}

// Deepest nesting accepted; reading and freeing values recurse, so hostile text must not nest
// without bound.
constexpr int kMaxDepth = 256;

// Counts brackets without parsing, so it needs no recursion itself. Brackets inside strings are
// ignored, which requires tracking escapes: in "a\"[" the escaped quote does not end the string.
// Unbalanced closers are left for the parser to report.
bool tooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            // 256 open brackets are accepted, and the 257th stops the scan.
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

Value parse(std::string_view text, std::string_view sourceName) {
    // Builds the exception without throwing it, so each caller writes the throw; the source name
    // is put in front when one is given.
    auto error = [&](const std::string& what) {
        if (sourceName.empty()) return ParseError(fmt::format("malformed JSON: {0}", what));
        return ParseError(fmt::format("{0}: malformed JSON: {1}", sourceName, what));
    };
    // Must come before nj::parse, since the tree the parser builds would already have the full
    // depth.
    if (tooDeep(text)) throw error(fmt::format("nested deeper than {0} levels", kMaxDepth));
    // A NUL byte can appear nowhere in JSON text; some readers stop at it and ignore the rest.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw error(fmt::format("a NUL byte at byte {0}", nul));
    // Numbers past the range of a double are parse errors ("number overflow"), never infinities.
    try {
        return fromNlohmann(nj::parse(text.begin(), text.end()));
    } catch (const nj::exception& e) {
        std::string what = e.what();
        // nlohmann's texts start with "[json.exception.parse_error.101] "; keep the useful part.
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        throw error(what);
    }
}

std::string write(const Value& v) {
    std::string out;
    // The indent of -1 selects the compact form.
    writeValue(out, v, -1, 0);
    return out;
}

std::string writePretty(const Value& v) {
    std::string out;
    // Two spaces per level, with a newline after the last bracket so that the file ends in a
    // complete line.
    writeValue(out, v, 2, 0);
    out.push_back('\n');
    return out;
}

}  // namespace engine::json
