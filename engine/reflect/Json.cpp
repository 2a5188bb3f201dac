#include "engine/reflect/Json.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::json {
namespace {

using nj = nlohmann::ordered_json;

// Builds values straight from the parser's events. Members are appended as they come, so an
// object of k keys costs O(k) (a hash index finds repeated keys once an object grows past a few
// members); a repeated key keeps its first place and takes the later value.
class ValueBuilder {
public:
    using number_integer_t = nj::number_integer_t;
    using number_unsigned_t = nj::number_unsigned_t;
    using number_float_t = nj::number_float_t;
    using string_t = nj::string_t;
    using binary_t = nj::binary_t;

    Value take() { return std::move(root_); }

    bool null() { return place(Value()); }
    bool boolean(bool b) { return place(Value(b)); }
    bool number_integer(number_integer_t i) { return place(Value(static_cast<long long>(i))); }
    bool number_unsigned(number_unsigned_t u) {
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return place(Value(static_cast<double>(u)));
        return place(Value(static_cast<long long>(u)));
    }
    bool number_float(number_float_t d, const string_t&) { return place(Value(d)); }
    bool string(string_t& s) { return place(Value(std::move(s))); }
    bool binary(binary_t&) { throw ParseError("unsupported JSON value"); }
    bool start_object(std::size_t) {
        Value* v = placed(Value::object());
        levels_.push_back(Level{v, {}});
        return true;
    }
    bool key(string_t& k) {
        key_ = std::move(k);
        return true;
    }
    bool end_object() {
        levels_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        Value* v = placed(Value::array());
        levels_.push_back(Level{v, {}});
        return true;
    }
    bool end_array() {
        levels_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) { throw ex; }

private:
    static constexpr std::size_t kIndexFrom = 16;  // members before an object gets a hash index
    struct Level {
        Value* value;  // stays put: nothing is added to its parent while it is open
        std::unordered_map<std::string, std::size_t> index;
    };

    bool place(Value v) {
        placed(std::move(v));
        return true;
    }
    Value* placed(Value v) {
        if (levels_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Level& top = levels_.back();
        if (top.value->isArray()) {
            auto& a = top.value->asArray();
            a.push_back(std::move(v));
            return &a.back();
        }
        auto& m = top.value->members();
        if (Value* same = findKey(top, m)) {
            *same = std::move(v);
            return same;
        }
        m.emplace_back(std::move(key_), std::move(v));
        if (!top.index.empty()) {
            top.index.emplace(m.back().first, m.size() - 1);
        } else if (m.size() == kIndexFrom) {
            for (std::size_t i = 0; i < m.size(); ++i) top.index.emplace(m[i].first, i);
        }
        return &m.back().second;
    }
    Value* findKey(Level& top, Value::Members& m) {
        if (!top.index.empty()) {
            auto it = top.index.find(key_);
            return it == top.index.end() ? nullptr : &m[it->second].second;
        }
        for (auto& [k, v] : m)
            if (k == key_) return &v;
        return nullptr;
    }

    Value root_;
    std::vector<Level> levels_;
    std::string key_;
};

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
    auto error = [&](const std::string& what) {
        if (sourceName.empty()) return ParseError(fmt::format("malformed JSON: {0}", what));
        return ParseError(fmt::format("{0}: malformed JSON: {1}", sourceName, what));
    };
    // A UTF-8 byte-order mark (some editors write one) is no part of the document.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (tooDeep(text)) throw error(fmt::format("nested deeper than {0} levels", kMaxDepth));
    // A NUL byte can appear nowhere in JSON text; some readers stop at it and ignore the rest.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw error(fmt::format("a NUL byte at byte {0}", nul));
    // Numbers past the range of a double are parse errors ("number overflow"), never infinities.
    try {
        ValueBuilder builder;
        nj::sax_parse(text.begin(), text.end(), &builder);
        return builder.take();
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
