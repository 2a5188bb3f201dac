#pragma once
// Describes the device in the log and lowers the frame rate to 30 on devices named in the lists
// authored in the scene: fragments of device model or device names, compared without regard to
// case. The three lists act alike; their names say which texture quality they were meant to pick.

#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

class DeviceManager : public engine::Component {
public:
    std::vector<std::string> _halfTextureQualityDeviceList;
    std::vector<std::string> _quarterTextureQualityDeviceList;
    std::vector<std::string> _eighthTextureQualityDeviceList;

    // Logs the description, then adapts the frame rate.
    void initialize();

    // The device description, one line each, as initialize() logs it.
    [[nodiscard]] static std::string deviceDescription();

    static void reflect(engine::TypeBuilder<DeviceManager>& t);

private:
    void setPerformanceAdaptation();
};

}  // namespace Telvo
