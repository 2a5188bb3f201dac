/*
 * Writes a text block about the hardware to the log, then compares the device's model and name
 * with three lists of fragments and sets a 30 FPS target on a match. initialize() runs both steps
 * in that order, so the log shows the device before the line that reports the cap. The lists are
 * reflected fields and must be filled before initialize() is called.
 */
#include "framework/services/DeviceManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/SystemInfo.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace Telvo {

namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes outside ASCII. It works byte by byte, so it is not a Unicode case
// conversion.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

std::string DeviceManager::deviceDescription() {
    using engine::SystemInfo;
    std::string d;
    // Captures d by reference and ends each line with a newline, the last one included.
    auto line = [&d](const std::string& l) { d += l + "\n"; };
    line("*******************");
    line("*** Device Info ***");
    line("Device Model: " + SystemInfo::deviceModel());
    line("Device Name: " + SystemInfo::deviceName());
    line("Device Unique Identifier: " + SystemInfo::deviceUniqueIdentifier());
    line("*** Graphics Info ***");
    line("Graphics Device Name: " + SystemInfo::graphicsDeviceName());
    line("Graphics Device Type: " + SystemInfo::graphicsDeviceType());
    line(fmt::format("Graphics Memory Size: {0}", SystemInfo::graphicsMemorySize()));
    line(fmt::format("Graphics Shader Level: {0}", SystemInfo::graphicsShaderLevel()));
    line(fmt::format("Max Texture Size Model: {0}", SystemInfo::maxTextureSize()));
    line("*** Processor Info ***");
    line(fmt::format("Processor Frequency: {0}", SystemInfo::processorFrequency()));
    line(fmt::format("Processor Count: {0}", SystemInfo::processorCount()));
    line("Processor Type: " + SystemInfo::processorType());
    line(fmt::format("System Memory Size Model: {0}", SystemInfo::systemMemorySize()));
    line("*******************");
    return d;
}

void DeviceManager::initialize() {
    engine::Log::info(deviceDescription());
    setPerformanceAdaptation();
}

// Searches the lists in order and stops at the first match. Without a match the target frame rate
// is left as it was.
void DeviceManager::setPerformanceAdaptation() {
    const std::string model = lower(engine::SystemInfo::deviceModel());
    const std::string name = lower(engine::SystemInfo::deviceName());
    for (const auto* list : {&_halfTextureQualityDeviceList, &_quarterTextureQualityDeviceList,
                             &_eighthTextureQualityDeviceList}) {
        for (const std::string& entry : *list) {
            const std::string e = lower(entry);
            // An entry matches when it occurs anywhere in the model or the name: "Tab A" becomes
            // "tab a" and is found in "xy tab a8". An empty entry would match every device,
            // because find("") returns 0.
            if (model.find(e) == std::string::npos && name.find(e) == std::string::npos) continue;
            engine::Application::setTargetFrameRate(30);
            engine::Log::info("[DeviceManager::setPerformanceAdaptation] 30 FPS Set. Device Model: " + model);
            return;
        }
    }
}

void DeviceManager::reflect(engine::TypeBuilder<DeviceManager>& t) {
    t.field("_halfTextureQualityDeviceList", &DeviceManager::_halfTextureQualityDeviceList)
        .field("_quarterTextureQualityDeviceList", &DeviceManager::_quarterTextureQualityDeviceList)
        .field("_eighthTextureQualityDeviceList", &DeviceManager::_eighthTextureQualityDeviceList);
}

ENGINE_TYPE(DeviceManager, engine::Component)

}  // namespace Telvo
