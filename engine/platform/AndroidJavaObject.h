#pragma once
// A reference to a Java object of the simulated Android device (see AndroidBridge.h). Methods are
// called by name with their arguments boxed as Java values: a C++ int is a Java int, a long a Java
// long, a std::vector<long> a long[]. The result type is checked against what the method returned:
//   auto locale = AndroidJavaClass("java.util.Locale").callStatic<AndroidJavaObject>("getDefault");
//   auto language = locale.call<std::string>("getLanguage");
// Java exceptions arrive as AndroidJavaException; a disposed object throws std::logic_error.

#include "engine/platform/AndroidBridge.h"
#include "engine/platform/JavaValue.h"

#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class AndroidJavaObject;

namespace detail {
// The result of a bridge call as R; throws AndroidJavaException naming `member` on a mismatch.
template <class R>
R fromJava(const JavaValue& v, const char* api, const std::string& member);
void expectJavaType(const JavaValue& v, JavaValue::Type type, const char* api, const std::string& member);
}  // namespace detail

class AndroidJavaObject {
public:
    // The null reference.
    AndroidJavaObject() = default;
    explicit AndroidJavaObject(JavaValue::ObjectRef ref);

    [[nodiscard]] bool isNull() const noexcept { return !ref_ && !isClass_; }
    [[nodiscard]] bool isDisposed() const noexcept { return disposed_; }
    // The Java class ("android.os.Vibrator"); empty for null.
    [[nodiscard]] const std::string& className() const noexcept { return className_; }

    template <class R = void, class... A>
    R call(const std::string& method, const A&... args) const {
        return detail::fromJava<R>(invoke(method, {box(args)...}), "[AndroidJavaObject::call]", method);
    }
    // A static method of this object's class.
    template <class R = void, class... A>
    R callStatic(const std::string& method, const A&... args) const {
        return detail::fromJava<R>(invokeStatic(method, {box(args)...}), "[AndroidJavaObject::callStatic]",
                                   method);
    }
    // A static field of this object's class.
    template <class R>
    R getStatic(const std::string& field) const {
        return detail::fromJava<R>(readStatic(field), "[AndroidJavaObject::getStatic]", field);
    }

    // Lets go of the Java object; every later call throws std::logic_error.
    void dispose() noexcept;

    // The reference as a bridge value (null for the null reference).
    [[nodiscard]] JavaValue toJava() const { return JavaValue(ref_); }

protected:
    // A handle on a class (AndroidJavaClass): static members only.
    struct ClassHandle {};
    AndroidJavaObject(ClassHandle, std::string className);

private:
    template <class T>
    static JavaValue box(const T& v) {
        if constexpr (std::is_base_of_v<AndroidJavaObject, T>)
            return v.toJava();
        else
            return JavaValue(v);
    }
    JavaValue invoke(const std::string& method, std::vector<JavaValue> args) const;
    JavaValue invokeStatic(const std::string& method, std::vector<JavaValue> args) const;
    JavaValue readStatic(const std::string& field) const;
    void checkUsable(const char* api) const;

    std::string className_;
    JavaValue::ObjectRef ref_;
    bool isClass_ = false;
    bool disposed_ = false;
};

template <class R>
R detail::fromJava(const JavaValue& v, const char* api, const std::string& member) {
    using T = JavaValue::Type;
    if constexpr (std::is_void_v<R>) {
        (void)v, (void)api, (void)member;
    } else if constexpr (std::is_same_v<R, JavaValue>) {
        return v;
    } else if constexpr (std::is_same_v<R, AndroidJavaObject>) {
        if (v.isNull()) return AndroidJavaObject();
        expectJavaType(v, T::Object, api, member);
        return AndroidJavaObject(v.asObject());
    } else if constexpr (std::is_same_v<R, bool>) {
        expectJavaType(v, T::Boolean, api, member);
        return v.asBoolean();
    } else if constexpr (std::is_same_v<R, int>) {
        expectJavaType(v, T::Int, api, member);
        return v.asInt();
    } else if constexpr (std::is_same_v<R, long> || std::is_same_v<R, long long>) {
        expectJavaType(v, T::Long, api, member);
        return static_cast<R>(v.asLong());
    } else if constexpr (std::is_same_v<R, float>) {
        expectJavaType(v, T::Float, api, member);
        return v.asFloat();
    } else if constexpr (std::is_same_v<R, double>) {
        expectJavaType(v, T::Double, api, member);
        return v.asDouble();
    } else if constexpr (std::is_same_v<R, std::string>) {
        if (v.isNull()) return std::string();
        expectJavaType(v, T::String, api, member);
        return v.asString();
    } else if constexpr (std::is_same_v<R, std::vector<std::int64_t>>) {
        if (v.isNull()) return R();
        expectJavaType(v, T::LongArray, api, member);
        return v.asLongArray();
    } else if constexpr (std::is_same_v<R, std::vector<std::int32_t>>) {
        if (v.isNull()) return R();
        expectJavaType(v, T::IntArray, api, member);
        return v.asIntArray();
    } else {
        static_assert(std::is_void_v<R>, "no Java type for this result type");
    }
}

}  // namespace engine
