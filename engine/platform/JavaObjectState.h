#pragma once
// What a reference across the Java bridge points at: a simulated Java object of the device.
// Bridge internal; code outside engine/platform holds AndroidJavaObject instead.

#include "engine/platform/JavaValue.h"

#include <map>
#include <string>

namespace engine {

struct JavaObjectState {
    std::string className;
    int id = 0;
    // Shown wherever the object appears as an argument in the call records.
    std::string description;
    std::map<std::string, JavaValue, std::less<>> fields;
};

}  // namespace engine
