/*
 * Carries by-name calls to AndroidBridge once the reference has passed its checks. The header's
 * templates box the arguments, go through invoke, invokeStatic or readStatic, and convert the
 * JavaValue that comes back with fromJava. Instance calls work on ref_, static access on
 * className_, so a class handle holds a name but no ref_.
 */
#include "engine/platform/AndroidJavaObject.h"

#include "engine/platform/JavaObjectState.h"

#include <fmt/format.h>
#include <stdexcept>

namespace engine {

// The match is exact, with no widening: a Java int read as long throws. fromJava handles null
// objects, strings and arrays beforehand.
void detail::expectJavaType(const JavaValue& v, JavaValue::Type type, const char* api,
                            const std::string& member) {
    if (v.type() == type) return;
    throw AndroidJavaException(fmt::format("{0} {1} returned {2}, not {3}", api, member,
                                           v.isNull() ? std::string("nothing") : v.typeName(),
                                           JavaValue::typeName(type)));
}

AndroidJavaObject::AndroidJavaObject(JavaValue::ObjectRef ref) : ref_(std::move(ref)) {
    // A null ref leaves className_ empty, which invokeStatic and readStatic test for.
    if (ref_) className_ = ref_->className;
}

AndroidJavaObject::AndroidJavaObject(ClassHandle, std::string className)
    : className_(std::move(className)), isClass_(true) {}

void AndroidJavaObject::dispose() noexcept {
    // className_ is kept so that checkUsable can still name what was disposed.
    ref_.reset();
    disposed_ = true;
}

void AndroidJavaObject::checkUsable(const char* api) const {
    if (disposed_)
        throw std::logic_error(fmt::format("[AndroidJavaObject::{0}] the {1} reference was disposed", api,
                                           className_.empty() ? "null" : className_));
}

JavaValue AndroidJavaObject::invoke(const std::string& method, std::vector<JavaValue> args) const {
    checkUsable("call");
    // A class handle has no ref_, so the bridge would receive a null value.
    if (isClass_)
        throw std::logic_error(fmt::format(
            "[AndroidJavaObject::call] {0} is a class: call its static method {1} with callStatic",
            className_, method));
    return AndroidBridge::call(JavaValue(ref_), method, args);
}

JavaValue AndroidJavaObject::invokeStatic(const std::string& method, std::vector<JavaValue> args) const {
    checkUsable("callStatic");
    if (className_.empty())
        throw std::logic_error(
            fmt::format("[AndroidJavaObject::callStatic] {0} called on a null reference", method));
    return AndroidBridge::callStatic(className_, method, args);
}

JavaValue AndroidJavaObject::readStatic(const std::string& field) const {
    checkUsable("getStatic");
    if (className_.empty())
        throw std::logic_error(
            fmt::format("[AndroidJavaObject::getStatic] {0} read on a null reference", field));
    return AndroidBridge::getStatic(className_, field);
}

}  // namespace engine
