#pragma once
// Methods that content may name: a button's authored click listener is a target object and a
// method name, and this registry turns the name into a call. A method takes no argument or one
// bool, integer, float or text argument and is registered next to its class's type registration:
//
//     ENGINE_METHOD(UIGameMenuCanvas, onNextAction)
//
// Lookups follow the registered base classes, so a method registered on a base class is found
// for every derived class.

#include "engine/core/Object.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Value.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

namespace engine {

class MethodRegistry {
public:
    // Calls the method on `target` (which is of the registered type) with `argument`.
    // Throws std::runtime_error when the argument does not convert to the parameter type.
    using Invoker = std::function<void(Object& target, const Value& argument)>;

    static MethodRegistry& instance();

    // Throws std::logic_error when `type` has `method` already: one registration per method.
    void add(std::type_index type, std::string method, Invoker invoker);

    template <class T, class R, class... A>
    bool add(std::string method, R (T::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "ENGINE_METHOD: methods take at most one argument");
        add(std::type_index(typeid(T)), std::move(method), [fn](Object& target, const Value& arg) {
            T& self = dynamic_cast<T&>(target);
            if constexpr (sizeof...(A) == 0) {
                (void)arg;
                (self.*fn)();
            } else {
                (self.*fn)(convert<std::decay_t<A>...>(arg));
            }
        });
        return true;
    }

    // The invoker of `method` for the registered type of `target` or a base of it, or nullptr.
    [[nodiscard]] const Invoker* find(const Object& target, std::string_view method) const;

private:
    MethodRegistry() = default;

    template <class P>
    static P convert(const Value& v) {
        if constexpr (std::is_same_v<P, bool>) {
            if (!v.isBool()) badArgument("a boolean", v);
            return v.asBool();
        } else if constexpr (std::is_integral_v<P>) {
            if (!v.isNumber()) badArgument("an integer", v);
            return static_cast<P>(v.asDouble());
        } else if constexpr (std::is_floating_point_v<P>) {
            if (!v.isNumber()) badArgument("a number", v);
            return static_cast<P>(v.asDouble());
        } else if constexpr (std::is_same_v<P, std::string>) {
            if (!v.isString()) badArgument("a text", v);
            return v.asString();
        } else {
            static_assert(std::is_same_v<P, Value>,
                          "ENGINE_METHOD: the argument must be bool, a number, a text or a Value");
            return v;
        }
    }
    [[noreturn]] static void badArgument(const char* expected, const Value& got);

    std::map<std::type_index, std::map<std::string, Invoker, std::less<>>> methods_;
};

}  // namespace engine

// Registers T::method (a class of the current namespace) under its name.
#define ENGINE_METHOD(T, method)                                                          \
    [[maybe_unused]] static const bool ENGINE_CONCAT(engineMethodRegistered_, __LINE__) = \
        ::engine::MethodRegistry::instance().add(#method, &T::method);
