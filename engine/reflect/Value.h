#pragma once
// A JSON-shaped value: the common currency of the type registry, the JSON reader and writer,
// scene and template files, save files and field access by name.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Value {
public:
    enum class Kind { Null, Bool, Int, Float, String, Array, Object };
    using Array = std::vector<Value>;
    using Members = std::vector<std::pair<std::string, Value>>;  // in insertion order

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long long i) : v_(static_cast<std::int64_t>(i)) {}
    // A single-precision number: written in the shortest form that reads back to the same float.
    Value(float f) : v_(static_cast<double>(f)), single_(true) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Array a) : v_(std::move(a)) {}
    static Value object() {
        Value v;
        v.v_ = Members{};
        return v;
    }
    static Value array() {
        Value v;
        v.v_ = Array{};
        return v;
    }

    [[nodiscard]] Kind kind() const noexcept { return static_cast<Kind>(v_.index()); }
    [[nodiscard]] bool isNull() const noexcept { return kind() == Kind::Null; }
    [[nodiscard]] bool isBool() const noexcept { return kind() == Kind::Bool; }
    [[nodiscard]] bool isInt() const noexcept { return kind() == Kind::Int; }
    [[nodiscard]] bool isNumber() const noexcept { return kind() == Kind::Int || kind() == Kind::Float; }
    [[nodiscard]] bool isString() const noexcept { return kind() == Kind::String; }
    [[nodiscard]] bool isArray() const noexcept { return kind() == Kind::Array; }
    [[nodiscard]] bool isObject() const noexcept { return kind() == Kind::Object; }
    [[nodiscard]] bool isSingle() const noexcept { return single_; }

    // Typed reads; a wrong kind throws std::runtime_error naming both kinds.
    [[nodiscard]] bool asBool() const;
    [[nodiscard]] std::int64_t asInt() const;  // an integral float counts
    [[nodiscard]] double asDouble() const;
    [[nodiscard]] const std::string& asString() const;
    [[nodiscard]] const Array& asArray() const;
    [[nodiscard]] Array& asArray();
    [[nodiscard]] const Members& members() const;
    [[nodiscard]] Members& members();

    // Object access. find returns nullptr when absent; set replaces or appends.
    [[nodiscard]] const Value* find(std::string_view key) const;
    [[nodiscard]] Value* find(std::string_view key);
    Value& set(std::string key, Value v);
    [[nodiscard]] const Value& operator[](std::string_view key) const;  // Null when absent
    // Array access.
    void push(Value v);
    [[nodiscard]] size_t size() const;

    [[nodiscard]] static const char* kindName(Kind k);
    friend bool operator==(const Value& a, const Value& b);

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Members> v_;
    bool single_ = false;
};

}  // namespace engine
