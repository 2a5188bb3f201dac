#pragma once
// Base of every persistent data asset. Its fields are reached by name at run time over the
// asset's concrete registered type, so the save-data store and the migrations can read and
// write any field without knowing the asset's class:
//
//   int level = static_cast<int>(asset["level"].asInt());
//   asset["level"] = 3;

#include "engine/assets/Asset.h"
#include "engine/reflect/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace Telvo {

class BaseScriptableObject : public engine::Asset {
public:
    // Writing through the indexer: assigns the field, converting the value by the field's type.
    class FieldAccess {
    public:
        FieldAccess(BaseScriptableObject& owner, std::string_view field) : owner_(owner), field_(field) {}
        FieldAccess& operator=(const engine::Value& v) {
            owner_.set(field_, v);
            return *this;
        }
        [[nodiscard]] engine::Value value() const { return owner_.get(field_); }
        operator engine::Value() const { return value(); }

    private:
        BaseScriptableObject& owner_;
        std::string field_;
    };

    // Hooks of the concrete assets; they do nothing here. reset() restores the first-launch state.
    virtual void load() {}
    virtual void save() {}
    virtual void reset() {}

    // The current value of the public field of exactly this name. An unknown field throws
    // std::runtime_error naming the asset's type and the field.
    [[nodiscard]] engine::Value get(std::string_view field) const;
    // Assigns the field; a value of the wrong type throws std::runtime_error.
    void set(std::string_view field, const engine::Value& value);
    [[nodiscard]] engine::Value operator[](std::string_view field) const { return get(field); }
    [[nodiscard]] FieldAccess operator[](std::string_view field) { return FieldAccess(*this, field); }

    // The asset as compact JSON: one member per registered field, base class fields first.
    [[nodiscard]] std::string toText() const;
    // Applies JSON text on top of the current state: members present overwrite their fields,
    // fields without a member keep their value, members without a field are ignored. Malformed
    // text, a text that is not one object, nesting deeper than kMaxTextDepth or a member of the
    // wrong type throws std::runtime_error, and the asset is then left exactly as it was.
    void applyText(std::string_view text);
    // Applies the text member by member: a member whose value does not fit its field (wrong type,
    // out of range) leaves that field as it was and is described in the returned list ("field
    // 'coin': expected an integer, found text"); every other member is applied. Text that is not
    // one JSON object throws std::runtime_error as applyText does, and changes nothing.
    [[nodiscard]] std::vector<std::string> applyTextKeepingGoodFields(std::string_view text);
    // The text to save: toText() with what JSON cannot hold made holdable. Invalid UTF-8 in a text
    // becomes U+FFFD; an infinity becomes the largest finite number of its sign and NaN becomes 0.
    // Each change is described in `changes` ("field 'name': ..."), the text is always produced.
    [[nodiscard]] std::string toSaveText(std::vector<std::string>& changes) const;
    // The checks of applyText without an asset: the text as one JSON object, or std::runtime_error.
    [[nodiscard]] static engine::Value parseText(std::string_view text);

    // Deepest nesting of arrays and objects that applyText accepts. Our assets nest two or three
    // levels; the limit keeps hostile text from exhausting the stack.
    static constexpr int kMaxTextDepth = 64;
};

}  // namespace Telvo
