/*
 * Reads, searches and edits one JSON-shaped variant. Typed reads return the stored alternative or
 * throw through wrongKind, while lookups answer null for a missing key or a non-object, so callers
 * choose between strict and lenient access. A Null value turns into an object on set and into an
 * array on push, which lets nested data be built without declaring its kind first.
 */
#include "engine/reflect/Value.h"

#include <fmt/format.h>
#include <cmath>

namespace engine {
namespace {
[[noreturn]] void wrongKind(const char* wanted, Value::Kind got) {
    throw std::runtime_error(fmt::format("expected {0}, found {1}", wanted, Value::kindName(got)));
}
// One shared static Null, so operator[] can return a reference that outlives the call and chained
// lookups on absent keys keep yielding Null.
const Value& nullValue() {
    static const Value v;
    return v;
}
}  // namespace

const char* Value::kindName(Kind k) {
    switch (k) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "a boolean";
        case Kind::Int:
            return "an integer";
        case Kind::Float:
            return "a number";
        case Kind::String:
            return "a text";
        case Kind::Array:
            return "an array";
        case Kind::Object:
            return "an object";
    }
    return "?";
}

bool Value::asBool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    wrongKind("a boolean", kind());
}
std::int64_t Value::asInt() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
    if (auto* d = std::get_if<double>(&v_)) {
        // Casting a double outside the 64-bit range is undefined, hence the finite and magnitude
        // tests before the cast. 3.0 gives 3, while 3.5 throws "expected an integer, found a
        // number".
        if (std::isfinite(*d) && std::floor(*d) == *d && std::fabs(*d) < 9.2e18)
            return static_cast<std::int64_t>(*d);
        wrongKind("an integer", kind());
    }
    wrongKind("an integer", kind());
}
double Value::asDouble() const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    wrongKind("a number", kind());
}
const std::string& Value::asString() const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    wrongKind("a text", kind());
}
const Value::Array& Value::asArray() const {
    if (auto* a = std::get_if<Array>(&v_)) return *a;
    wrongKind("an array", kind());
}
Value::Array& Value::asArray() {
    if (auto* a = std::get_if<Array>(&v_)) return *a;
    wrongKind("an array", kind());
}
const Value::Members& Value::members() const {
    if (auto* m = std::get_if<Members>(&v_)) return *m;
    wrongKind("an object", kind());
}
Value::Members& Value::members() {
    if (auto* m = std::get_if<Members>(&v_)) return *m;
    wrongKind("an object", kind());
}

const Value* Value::find(std::string_view key) const {
    auto* m = std::get_if<Members>(&v_);
    if (!m) return nullptr;
    for (auto& [k, v] : *m)
        if (k == key) return &v;
    return nullptr;
}
Value* Value::find(std::string_view key) {
    auto* m = std::get_if<Members>(&v_);
    if (!m) return nullptr;
    for (auto& [k, v] : *m)
        if (k == key) return &v;
    return nullptr;
}
// Any kind other than Null or object throws in members(). The returned reference points into the
// member vector, so a later append may invalidate it.
Value& Value::set(std::string key, Value v) {
    if (isNull()) v_ = Members{};
    auto& m = members();
    for (auto& [k, old] : m)
        if (k == key) {
            old = std::move(v);
            return old;
        }
    m.emplace_back(std::move(key), std::move(v));
    return m.back().second;
}
const Value& Value::operator[](std::string_view key) const {
    const Value* v = find(key);
    return v ? *v : nullValue();
}
void Value::push(Value v) {
    if (isNull()) v_ = Array{};
    asArray().push_back(std::move(v));
}
// Counts elements or members; a string, like any other scalar, gives 0.
size_t Value::size() const {
    if (auto* a = std::get_if<Array>(&v_)) return a->size();
    if (auto* m = std::get_if<Members>(&v_)) return m->size();
    return 0;
}

// Int 1 equals Float 1.0, also inside arrays and objects. Members compare in insertion order, so
// the same keys in another order are unequal.
bool operator==(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) return a.asDouble() == b.asDouble();
    return a.v_ == b.v_;
}

}  // namespace engine
