#pragma once
// Facts about the device, read from the machine once per process (uname, /proc, /sys), each of
// which the current runtime can override: tests pose as a given phone, and the desktop player
// fills in the graphics values once it has a context. Without a graphics context the graphics
// device reads "None" with zero sizes.

#include <string>

namespace engine {

class SystemInfo {
public:
    [[nodiscard]] static std::string deviceModel();             // e.g. the board vendor and product
    [[nodiscard]] static std::string deviceName();              // the host name
    [[nodiscard]] static std::string deviceUniqueIdentifier();  // 32 hex digits, stable per machine
    [[nodiscard]] static std::string operatingSystem();
    [[nodiscard]] static int processorCount();      // at least 1
    [[nodiscard]] static int processorFrequency();  // MHz, 0 when unknown
    [[nodiscard]] static std::string processorType();
    [[nodiscard]] static int systemMemorySize();  // MB
    [[nodiscard]] static std::string graphicsDeviceName();
    [[nodiscard]] static std::string graphicsDeviceType();  // the graphics interface, e.g. "OpenGLCore"
    [[nodiscard]] static int graphicsMemorySize();          // MB
    [[nodiscard]] static int graphicsShaderLevel();         // e.g. 45 for shader model 4.5
    [[nodiscard]] static int maxTextureSize();              // pixels

    static void setDeviceModel(std::string value);
    static void setDeviceName(std::string value);
    static void setDeviceUniqueIdentifier(std::string value);
    static void setOperatingSystem(std::string value);
    static void setProcessorCount(int value);
    static void setProcessorFrequency(int value);
    static void setProcessorType(std::string value);
    static void setSystemMemorySize(int value);
    static void setGraphicsDeviceName(std::string value);
    static void setGraphicsDeviceType(std::string value);
    static void setGraphicsMemorySize(int value);
    static void setGraphicsShaderLevel(int value);
    static void setMaxTextureSize(int value);
    // Back to the machine's values.
    static void resetOverrides();
};

}  // namespace engine
