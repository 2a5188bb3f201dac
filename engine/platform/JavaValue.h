#pragma once
// A value crossing the Java bridge: a boxed argument or a result. Java tells int from long, so
// does this type: a C++ int becomes a Java int, a long or long long a Java long.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

struct JavaObjectState;  // the simulated Java object behind a reference (bridge internal)

class JavaValue {
public:
    enum class Type { Null, Boolean, Int, Long, Float, Double, String, LongArray, IntArray, Object };
    using ObjectRef = std::shared_ptr<JavaObjectState>;

    JavaValue() = default;  // null (also the result of a void method)
    JavaValue(std::nullptr_t) {}
    JavaValue(bool v) : v_(v) {}
    JavaValue(int v) : v_(static_cast<std::int32_t>(v)) {}
    JavaValue(long v) : v_(static_cast<std::int64_t>(v)) {}
    JavaValue(long long v) : v_(static_cast<std::int64_t>(v)) {}
    JavaValue(float v) : v_(v) {}
    JavaValue(double v) : v_(v) {}
    JavaValue(const char* v) : v_(std::string(v)) {}
    JavaValue(std::string v) : v_(std::move(v)) {}
    JavaValue(std::string_view v) : v_(std::string(v)) {}
    JavaValue(std::vector<std::int64_t> v) : v_(std::move(v)) {}
    JavaValue(std::vector<std::int32_t> v) : v_(std::move(v)) {}
    JavaValue(ObjectRef v) : v_(std::move(v)) {
        if (!std::get<ObjectRef>(v_)) v_ = std::monostate{};
    }

    [[nodiscard]] Type type() const noexcept { return static_cast<Type>(v_.index()); }
    [[nodiscard]] bool isNull() const noexcept { return type() == Type::Null; }

    // Typed reads; a wrong type throws std::runtime_error naming both types.
    [[nodiscard]] bool asBoolean() const;
    [[nodiscard]] std::int32_t asInt() const;
    [[nodiscard]] std::int64_t asLong() const;
    [[nodiscard]] float asFloat() const;
    [[nodiscard]] double asDouble() const;
    [[nodiscard]] const std::string& asString() const;
    [[nodiscard]] const std::vector<std::int64_t>& asLongArray() const;
    [[nodiscard]] const std::vector<std::int32_t>& asIntArray() const;
    [[nodiscard]] const ObjectRef& asObject() const;

    // The Java type: "int", "long", "long[]", "java.lang.String", an object's class name, "null".
    [[nodiscard]] std::string typeName() const;
    [[nodiscard]] static const char* typeName(Type type);
    // Readable text: 20, true, "vibrator", [125, 25], an object's description, null.
    [[nodiscard]] std::string toString() const;

private:
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                 std::vector<std::int64_t>, std::vector<std::int32_t>, ObjectRef>
        v_;
};

}  // namespace engine
