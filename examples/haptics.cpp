// Haptics: HapticManager turns a feedback type into a vibration through the device's bridge.
//
//   - one pulse of each kind on a phone at API level 33 (the vibration-effect calls);
//   - the same heavy pulse on an older phone (API level 24): the bridge falls back to the older
//     calls and says so in the log;
//   - a repeat, a custom sequence and an endless pulse, with the master switch turned off for a
//     while: the pulse keeps its rhythm silently.
// The simulated device records what it was asked to do; this program prints it.

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/AndroidBridge.h"
#include "framework/haptics/HapticManager.h"

#include <cstdio>
#include <string>

using Telvo::HapticFeedbackType;
using Telvo::HapticManager;

namespace {

int vibrations() {
    int n = 0;
    for (const std::string& c : engine::AndroidBridge::callTexts())
        if (c.rfind("android.os.Vibrator.vibrate", 0) == 0) ++n;
    return n;
}

void printVibrations(const char* title) {
    std::printf("%s\n", title);
    for (const std::string& c : engine::AndroidBridge::callTexts())
        if (c.rfind("android.os.Vibrator.vibrate", 0) == 0) std::printf("  %s\n", c.c_str());
    engine::AndroidBridge::clearCalls();
}

engine::Runtime& phone(std::unique_ptr<engine::Runtime>& rt, int api) {
    rt.reset();
    rt = std::make_unique<engine::Runtime>();
    engine::AndroidDeviceOptions o;
    o.isAndroid = true;
    o.apiLevel = api;
    engine::AndroidBridge::configure(o);
    // The manager is a persistent singleton of the start-up objects.
    rt->createScene("Boot").createObject("Haptics").addComponent<HapticManager>();
    rt->step(1, 1.0f / 60.0f);
    engine::AndroidBridge::clearCalls();
    return *rt;
}

}  // namespace

int main() {
    engine::Log::setConsoleOutput(false);
    std::unique_ptr<engine::Runtime> rt;
    phone(rt, 33);
    for (auto t : {HapticFeedbackType::FeedbackLight, HapticFeedbackType::FeedbackHeavy,
                   HapticFeedbackType::FeedbackSelection, HapticFeedbackType::FeedbackSuccess})
        HapticManager::Feedback(t);
    printVibrations("API 33: light, heavy, selection, success");

    phone(rt, 24);
    engine::LogCapture log;
    HapticManager::Feedback(HapticFeedbackType::FeedbackHeavy);
    HapticManager::Feedback(HapticFeedbackType::FeedbackWarning);
    printVibrations("API 24: heavy and warning fall back to the older calls");
    for (const std::string& line : log.texts()) std::printf("  log: %s\n", line.c_str());

    phone(rt, 33);
    HapticManager::Repeat(HapticFeedbackType::FeedbackMedium, 3, 0.2f);
    HapticManager::CreateCustom({HapticFeedbackType::FeedbackLight, HapticFeedbackType::FeedbackHeavy}, {0.1f, 0.5f});
    HapticManager::StartHaptic(HapticFeedbackType::FeedbackSelection, 1.0f);
    rt->step(60, 1.0f / 60.0f);
    const int firstSecond = vibrations();
    HapticManager::instance()->setIsActive(false);
    rt->step(120, 1.0f / 60.0f);
    const int silent = vibrations() - firstSecond;
    HapticManager::instance()->setIsActive(true);
    rt->step(60, 1.0f / 60.0f);
    HapticManager::StopHaptic();
    const int total = vibrations();
    rt->step(120, 1.0f / 60.0f);
    std::printf("sequences: %d pulses in the first second, %d while switched off, %d in all, %d after stop\n",
                firstSecond, silent, total, vibrations() - total);
    std::printf("haptics: done, %d pulses, %d while silenced\n", total, silent);
    return 0;
}
