#pragma once
// Short names of payload types, as events and handler lists show them in their texts
// ("Event with type of data Int32"). Specialise EventTypeName<T> for a type of your own; engine
// types (and pointers to them) read as their registered class names, anything else as its C++
// name without namespaces.

#include "engine/core/TypeNames.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeindex>

namespace Telvo {

template <class T>
struct EventTypeName {
    static std::string name() {
        using Plain = std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<T>>>;
        return std::string(engine::TypeNames::of(std::type_index(typeid(Plain))));
    }
};

#define TELVO_EVENT_TYPE_NAME(T, Text)             \
    template <>                                    \
    struct EventTypeName<T> {                      \
        static std::string name() { return Text; } \
    };

TELVO_EVENT_TYPE_NAME(bool, "Boolean")
TELVO_EVENT_TYPE_NAME(char, "Char")
TELVO_EVENT_TYPE_NAME(std::int8_t, "SByte")
TELVO_EVENT_TYPE_NAME(std::uint8_t, "Byte")
TELVO_EVENT_TYPE_NAME(std::int16_t, "Int16")
TELVO_EVENT_TYPE_NAME(std::uint16_t, "UInt16")
TELVO_EVENT_TYPE_NAME(std::int32_t, "Int32")
TELVO_EVENT_TYPE_NAME(std::uint32_t, "UInt32")
TELVO_EVENT_TYPE_NAME(std::int64_t, "Int64")
TELVO_EVENT_TYPE_NAME(std::uint64_t, "UInt64")
TELVO_EVENT_TYPE_NAME(float, "Single")
TELVO_EVENT_TYPE_NAME(double, "Double")
TELVO_EVENT_TYPE_NAME(std::string, "String")

#undef TELVO_EVENT_TYPE_NAME

// The short name of T.
template <class T>
[[nodiscard]] std::string eventTypeName() {
    return EventTypeName<std::remove_cv_t<T>>::name();
}

}  // namespace Telvo
