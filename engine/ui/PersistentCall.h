#pragma once
// An authored listener of a UI event: a method of a target object, by name (see MethodRegistry),
// with a fixed argument or, when the argument is null, the event's own value. A target that is
// a scene object stands for the first of its components that has the method.
//
//     {"target": {"$ref": 12}, "method": "onNextAction"}
//     {"target": {"$ref": 30}, "method": "increaseLevel", "argument": 1}

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Value.h"

#include <string>

namespace engine {

template <class T>
class TypeBuilder;

struct PersistentCall {
    Ref<Object> target;
    std::string method;
    Value argument;

    // Calls the method. An unknown method or an argument of the wrong type is logged; a destroyed
    // target is skipped.
    void invoke(const Value& eventArgument) const;

    static void reflect(TypeBuilder<PersistentCall>& t);
};

}  // namespace engine
