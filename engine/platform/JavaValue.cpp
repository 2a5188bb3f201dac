/*
 * Gives checked access to the value held in a JavaValue and renders it as text for messages and
 * records. The as... accessors go through one helper that throws when the held type differs from
 * the one asked for. The type names serve its error message, and toString follows the same list of
 * types, so a new type needs a case in both switches.
 */
#include "engine/platform/JavaValue.h"

#include "engine/platform/JavaObjectState.h"

#include <fmt/format.h>
#include <stdexcept>

namespace engine {
namespace {

// Matches the exact type and converts nothing: asLong on an Int throws "expected long, got int".
// The wanted type is used only for the message and must agree with T. The reference returned
// points into the value itself, so it lasts only as long as that value stays unchanged.
template <class T>
const T& read(const auto& v, JavaValue::Type want, const JavaValue& self) {
    if (const T* p = std::get_if<T>(&v)) return *p;
    throw std::runtime_error(
        fmt::format("[JavaValue::as] expected {0}, got {1}", JavaValue::typeName(want), self.typeName()));
}

// Gives "[1, 2, 3]", and "[]" for an empty array.
template <class T>
std::string join(const std::vector<T>& a) {
    return fmt::format("[{0}]", fmt::join(a, ", "));
}

}  // namespace

bool JavaValue::asBoolean() const { return read<bool>(v_, Type::Boolean, *this); }
std::int32_t JavaValue::asInt() const { return read<std::int32_t>(v_, Type::Int, *this); }
std::int64_t JavaValue::asLong() const { return read<std::int64_t>(v_, Type::Long, *this); }
float JavaValue::asFloat() const { return read<float>(v_, Type::Float, *this); }
double JavaValue::asDouble() const { return read<double>(v_, Type::Double, *this); }
const std::string& JavaValue::asString() const { return read<std::string>(v_, Type::String, *this); }
const std::vector<std::int64_t>& JavaValue::asLongArray() const {
    return read<std::vector<std::int64_t>>(v_, Type::LongArray, *this);
}
const std::vector<std::int32_t>& JavaValue::asIntArray() const {
    return read<std::vector<std::int32_t>>(v_, Type::IntArray, *this);
}
const JavaValue::ObjectRef& JavaValue::asObject() const { return read<ObjectRef>(v_, Type::Object, *this); }

const char* JavaValue::typeName(Type type) {
    switch (type) {
        case Type::Null:
            return "null";
        case Type::Boolean:
            return "boolean";
        case Type::Int:
            return "int";
        case Type::Long:
            return "long";
        case Type::Float:
            return "float";
        case Type::Double:
            return "double";
        case Type::String:
            return "java.lang.String";
        case Type::LongArray:
            return "long[]";
        case Type::IntArray:
            return "int[]";
        case Type::Object:
            return "java.lang.Object";
    }
    return "null";
}

// An object reports its own class name, where the static overload knows only "java.lang.Object".
// The reference is followed without a check, so it must not be null; toString relies on the same.
std::string JavaValue::typeName() const {
    if (type() == Type::Object) return std::get<ObjectRef>(v_)->className;
    return typeName(type());
}

std::string JavaValue::toString() const {
    switch (type()) {
        case Type::Null:
            return "null";
        case Type::Boolean:
            return std::get<bool>(v_) ? "true" : "false";
        case Type::Int:
            return fmt::format("{0}", std::get<std::int32_t>(v_));
        case Type::Long:
            return fmt::format("{0}", std::get<std::int64_t>(v_));
        case Type::Float:
            return fmt::format("{0}", std::get<float>(v_));
        case Type::Double:
            return fmt::format("{0}", std::get<double>(v_));
        case Type::String:
            // The quotes tell the string "5" from the number 5; quotes inside the text are not
            // escaped.
            return fmt::format("\"{0}\"", std::get<std::string>(v_));
        case Type::LongArray:
            return join(std::get<std::vector<std::int64_t>>(v_));
        case Type::IntArray:
            return join(std::get<std::vector<std::int32_t>>(v_));
        case Type::Object:
            return std::get<ObjectRef>(v_)->description;
    }
    return "null";
}

}  // namespace engine
