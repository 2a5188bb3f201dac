#include "framework/persistence/BaseScriptableObject.h"

#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Telvo {

namespace {

// Rejects text nested deeper than `limit` before it reaches the (recursive) JSON reader.
void checkDepth(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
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
            --depth;
        }
    }
}

}  // namespace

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

ENGINE_TYPE(BaseScriptableObject, engine::Asset)

}  // namespace Telvo
