/*
 * Builds class handles by name, with the bridge vetting each name.
 */
#include "engine/platform/AndroidJavaClass.h"

namespace engine {

AndroidJavaClass::AndroidJavaClass(const std::string& className)
    : AndroidJavaObject(ClassHandle{}, className) {
    AndroidBridge::findClass(className);
}

}  // namespace engine
