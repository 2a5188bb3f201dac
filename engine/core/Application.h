#pragma once
// Application-wide settings and notifications of the running Runtime.

#include <string>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer, Editor };

class Application {
public:
    // Frames per second the real-time loop aims at; -1: as fast as the display allows.
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    // 0: no vertical sync; 1: every vertical blank.
    static int vSyncCount();
    static void setVSyncCount(int count);

    // Asks the runtime to quit at the end of the frame: components get onApplicationQuit first.
    static void quit();
    [[nodiscard]] static bool isQuitting();
    [[nodiscard]] static bool isFocused();
    // The runtime's editor mode (simulated devices and editor-only drawing).
    [[nodiscard]] static bool isEditor();
    [[nodiscard]] static RuntimePlatform platform();
    [[nodiscard]] static std::string persistentDataPath();
    [[nodiscard]] static std::string assetsPath();
    [[nodiscard]] static std::string version();
};

}  // namespace engine
