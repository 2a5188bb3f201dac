/*
 * Hands the scene-configured device options to AndroidBridge when the component awakes, and
 * registers the same four fields for reflection under their C++ names.
 */
#include "engine/platform/SimulatedDevice.h"

#include "engine/core/Log.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/reflect/TypeRegistry.h"

#include <stdexcept>

namespace engine {

void SimulatedDevice::awake() {
    AndroidDeviceOptions o;
    o.isAndroid = isAndroid;
    o.apiLevel = apiLevel;
    o.locale = locale;
    o.hasVibrator = hasVibrator;
    try {
        // Only std::invalid_argument is caught: rejected options are logged and the scene goes on,
        // while other exceptions leave awake.
        AndroidBridge::configure(o);
    } catch (const std::invalid_argument& e) {
        Log::error(std::string("[SimulatedDevice::awake] ") + e.what() + "; the device keeps its options");
    }
}

void SimulatedDevice::reflect(TypeBuilder<SimulatedDevice>& t) {
    t.field("isAndroid", &SimulatedDevice::isAndroid)
        .field("apiLevel", &SimulatedDevice::apiLevel)
        .field("locale", &SimulatedDevice::locale)
        .field("hasVibrator", &SimulatedDevice::hasVibrator);
}

ENGINE_TYPE(SimulatedDevice, Component)

}  // namespace engine
