/*
 * Converts an asset's reflected fields to JSON text and back. Reading goes through parseText(),
 * which checks nesting depth before the parser runs and accepts a single object. applyText() then
 * applies all or nothing, while applyTextKeepingGoodFields() undoes just the fields that fail.
 * Writing for a save goes through toSaveText(), which first replaces values JSON cannot hold and
 * lists the changes.
 */
#include "framework/persistence/BaseScriptableObject.h"

#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/persistence/SaveFileFormat.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Telvo {

namespace {

// Rejects text nested deeper than `limit` before it reaches the (recursive) JSON reader.
void checkDepth(std::string_view text, int limit) {
    // A linear scan without recursion, so deep input cannot exhaust the stack here. With a limit
    // of 2, the text [[[ throws at byte 2. Brackets inside strings are not counted.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                throw std::runtime_error(
                    fmt::format("the text is nested deeper than {0} levels (byte {1})", limit, i));
        } else if (c == ']' || c == '}') {
            // Unbalanced closing brackets are not judged here; the parser gets the text next.
            --depth;
        }
    }
}

}  // namespace

// Rewraps FieldError with the method's name; other exceptions pass through unchanged.
engine::Value BaseScriptableObject::get(std::string_view field) const {
    try {
        return engine::getField(*this, field);
    } catch (const engine::FieldError& e) {
        throw std::runtime_error(fmt::format("[BaseScriptableObject::get] {0}", e.what()));
    }
}

void BaseScriptableObject::set(std::string_view field, const engine::Value& value) {
    try {
        engine::setField(*this, field, value);
    } catch (const engine::FieldError& e) {
        throw std::runtime_error(fmt::format("[BaseScriptableObject::set] {0}", e.what()));
    }
}

std::string BaseScriptableObject::toText() const { return engine::json::write(engine::writeFields(*this)); }

engine::Value BaseScriptableObject::parseText(std::string_view text) {
    // Must precede json::parse(), whose recursion would otherwise follow the nesting of the text.
    checkDepth(text, kMaxTextDepth);
    engine::Value doc = engine::json::parse(text);
    if (!doc.isObject())
        throw std::runtime_error(
            fmt::format("the text is {0}, not one JSON object", engine::Value::kindName(doc.kind())));
    return doc;
}

void BaseScriptableObject::applyText(std::string_view text) {
    const engine::Value doc = parseText(text);
    // Fields are applied one by one; a bad member half-way must not leave a half-applied asset.
    const engine::Value before = engine::writeFields(*this);
    try {
        engine::readFields(*this, doc);
    } catch (...) {
        engine::readFields(*this, before);
        throw;
    }
}

// Throws when the text as a whole does not parse; otherwise returns one message per failed field,
// and an empty list when all fitted. Members without a matching field are skipped, and fields
// absent from the text keep their values.
std::vector<std::string> BaseScriptableObject::applyTextKeepingGoodFields(std::string_view text) {
    const engine::Value doc = parseText(text);
    std::vector<std::string> faults;
    for (const auto& [name, member] : doc.members()) {
        if (!engine::hasField(*this, name)) continue;
        // A failed set of a record or list may stop half-way: put the field back as it was.
        const engine::Value before = engine::getField(*this, name);
        try {
            engine::setField(*this, name, member);
        } catch (const std::exception& e) {
            // The failure is recorded before the old value is put back, and the loop then goes on
            // with the next member.
            faults.push_back(e.what());
            engine::setField(*this, name, before);
        }
    }
    return faults;
}

namespace {

// U+FFFD in place of every byte that does not start a valid UTF-8 sequence.
std::string replaceInvalidUtf8(std::string_view s) {
    std::string out;
    while (!s.empty()) {
        const size_t bad = SaveFileFormat::findInvalidUtf8(s);
        if (bad == std::string_view::npos) {
            out.append(s);
            break;
        }
        out.append(s.substr(0, bad));
        out.append("\xEF\xBF\xBD");
        // Drops one byte and scans again from the next, so the loop ends and valid text after a
        // bad byte survives: a, FF, b becomes a, U+FFFD, b.
        s.remove_prefix(bad + 1);
    }
    return out;
}

// `where` names the value ("field 'coins'[3].name"); it is extended in place while the walk goes
// down and put back on the way up, so that a save of a large asset formats no text for values
// that need no change.
void makeHoldable(engine::Value& v, std::string& where, std::vector<std::string>& changes) {
    switch (v.kind()) {
        case engine::Value::Kind::String:
            if (SaveFileFormat::findInvalidUtf8(v.asString()) != std::string_view::npos) {
                v = engine::Value(replaceInvalidUtf8(v.asString()));
                changes.push_back(fmt::format(
                    "{0}: text that is not valid UTF-8, its invalid bytes are saved as U+FFFD", where));
            }
            break;
        case engine::Value::Kind::Float: {
            const double d = v.asDouble();
            // Finite numbers are left as they are; just NaN and the infinities need a substitute.
            if (std::isfinite(d)) break;
            const bool single = v.isSingle();
            const double limit =
                single ? std::numeric_limits<float>::max() : std::numeric_limits<double>::max();
            // NaN becomes 0. An infinity becomes the largest finite value of its own width with
            // its sign kept, so a double -infinity is saved as about -1.8e308. Using the double
            // limit for a single would overflow again in the cast to float.
            const double kept = std::isnan(d) ? 0.0 : std::copysign(limit, d);
            v = single ? engine::Value(static_cast<float>(kept)) : engine::Value(kept);
            changes.push_back(fmt::format("{0}: {1} cannot be saved, {2} is saved instead", where,
                                          std::isnan(d) ? "NaN" : (d > 0 ? "infinity" : "-infinity"),
                                          engine::json::write(v)));
            break;
        }
        // Recurses into the elements that may need a change. where is cut back to length after
        // each, so the path of element 4 does not still contain [3].
        case engine::Value::Kind::Array: {
            auto& a = v.asArray();
            const size_t length = where.size();
            for (size_t i = 0; i < a.size(); ++i) {
                const auto kind = a[i].kind();
                // Numbers, booleans and nulls always fit.
                if (kind != engine::Value::Kind::String && kind != engine::Value::Kind::Float &&
                    kind != engine::Value::Kind::Array && kind != engine::Value::Kind::Object)
                    continue;
                where += '[';
                where += std::to_string(i);
                where += ']';
                makeHoldable(a[i], where, changes);
                where.resize(length);
            }
            break;
        }
        case engine::Value::Kind::Object: {
            const size_t length = where.size();
            for (auto& [key, member] : v.members()) {
                where += '.';
                where += key;
                makeHoldable(member, where, changes);
                where.resize(length);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

// The replacements are made in the value tree built by writeFields(), not in the asset: a NaN
// field stays NaN in memory while the text holds 0. Each change adds a message that starts with
// the field's name, which saveGame() uses to log it once.
std::string BaseScriptableObject::toSaveText(std::vector<std::string>& changes) const {
    engine::Value fields = engine::writeFields(*this);
    std::string where;
    for (auto& [name, member] : fields.members()) {
        where.assign("field '").append(name).append("'");
        makeHoldable(member, where, changes);
    }
    return engine::json::write(fields);
}

ENGINE_TYPE(BaseScriptableObject, engine::Asset)

}  // namespace Telvo
