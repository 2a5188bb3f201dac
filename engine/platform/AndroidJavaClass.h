#pragma once
// A Java class of the simulated Android device, looked up by name ("android.os.Build$VERSION").
// Construction throws AndroidJavaException when the device has no such class (or not at its API
// level) and when the runtime does not run on Android.

#include "engine/platform/AndroidJavaObject.h"

#include <string>

namespace engine {

class AndroidJavaClass : public AndroidJavaObject {
public:
    explicit AndroidJavaClass(const std::string& className);
};

}  // namespace engine
