/*
 * Checks which Android vibrator calls come out of a haptic request at different API levels. A
 * request goes through the haptic interface or straight to the engine, which picks the richest
 * call the configured level allows and logs each fallback; the bridge records the calls as text
 * for comparison. Because the bridge sets itself up once per runtime, a test that needs another
 * device first builds a new runtime and then configures it. Support queries, disposal and running
 * off Android are covered as well.
 */
#include "framework/haptics/AndroidVibrationEngine.h"

#include "engine/core/Log.h"
#include "engine/platform/AndroidBridge.h"
#include "framework/haptics/HapticAndroidInterface.h"
#include "framework/haptics/HapticIOSInterface.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using Telvo::AndroidVibrationEngine;
using Telvo::HapticFeedbackType;
using testing_support::RuntimeTest;

namespace {

using Strings = std::vector<std::string>;
using T = HapticFeedbackType;

class AndroidVibrationEngineTest : public RuntimeTest {
protected:
    // A new phone: the bridge sets itself up once per runtime.
    void freshRuntime() {
        // The old runtime is destroyed before the new one is constructed, so the two never exist
        // at the same time.
        rt.reset();
        RuntimeOptions o;
        o.assetsDir = testing_support::assetsDir();
        o.dataDir = dataDir.path();
        rt = std::make_unique<Runtime>(o);
    }
    // Comes after freshRuntime() and before the first use of the engine, so that setup sees this
    // device and level.
    void onDevice(int api) {
        AndroidDeviceOptions o;
        o.isAndroid = true;
        o.apiLevel = api;
        AndroidBridge::configure(o);
    }
    // What the vibrator was asked to do, in order.
    static Strings vibratorCalls() {
        Strings out;
        // rfind with position 0 tests for a prefix. It leaves out the other recorded calls, such
        // as those that build a VibrationEffect or cancel.
        for (const std::string& c : AndroidBridge::callTexts())
            if (c.rfind("android.os.Vibrator.vibrate", 0) == 0) out.push_back(c);
        return out;
    }
};

// Each text stops just before the level number, which the test appends for the case at hand.
constexpr const char* kApi29 = "[AndroidVibrationEngine::createPredefined] API 29 Not Supported! Current API Level: ";
constexpr const char* kApi26Shot = "[AndroidVibrationEngine::createOneShot] API 26 Not Supported! Current API Level: ";
constexpr const char* kApi26Wave = "[AndroidVibrationEngine::createWaveform] API 26 Not Supported! Current API Level: ";
constexpr const char* kApi21Wave = "[AndroidVibrationEngine::createWaveform] API 21 Not Supported! Current API Level: ";

TEST_F(AndroidVibrationEngineTest, EachFeedbackTypeGivesItsCallsAtEveryApiLevel) {
    struct Case {
        T type;
        int api;
        Strings logs;  // fallback texts, each followed by the level
        Strings vibrates;
    };
    const std::string effect = "android.os.Vibrator.vibrate(VibrationEffect.";
    // The levels sit on both sides of each limit. Light at 25 tries a predefined effect (29), then
    // a one-shot (26), and ends at a plain 20 ms vibration, logging both refusals. Success,
    // Warning and Error start from a waveform: below 26 it becomes an off/on pattern, and below 21
    // a plain vibration. Soft, Rigid and the unknown value 42 neither vibrate nor log.
    const std::vector<Case> cases = {
        {T::FeedbackHeavy, 33, {}, {effect + "createPredefined(5))"}},
        {T::FeedbackHeavy, 29, {}, {effect + "createPredefined(5))"}},
        {T::FeedbackHeavy, 28, {kApi29}, {effect + "createOneShot(20, 250))"}},
        {T::FeedbackMedium, 28, {kApi29}, {effect + "createOneShot(20, 150))"}},
        {T::FeedbackSelection, 26, {kApi29}, {effect + "createOneShot(20, 15))"}},
        {T::FeedbackLight, 29, {}, {effect + "createPredefined(1))"}},
        {T::FeedbackLight, 25, {kApi29, kApi26Shot}, {"android.os.Vibrator.vibrate(20)"}},
        {T::FeedbackLight, 19, {kApi29, kApi26Shot}, {"android.os.Vibrator.vibrate(20)"}},
        {T::FeedbackSuccess, 26, {}, {effect + "createWaveform([25, 125, 25], [50, 0, 50], -1))"}},
        {T::FeedbackSuccess, 24, {kApi26Wave}, {"android.os.Vibrator.vibrate([125, 25, 0, 25], -1)"}},
        {T::FeedbackWarning, 24, {kApi26Wave}, {"android.os.Vibrator.vibrate([200, 25, 0, 25], -1)"}},
        {T::FeedbackError, 21, {kApi26Wave}, {"android.os.Vibrator.vibrate([75, 25, 75, 25, 75, 25, 0, 25], -1)"}},
        {T::FeedbackError, 20, {kApi21Wave}, {"android.os.Vibrator.vibrate(20)"}},
        {T::FeedbackWarning, 19, {kApi21Wave}, {"android.os.Vibrator.vibrate(20)"}},
        {T::FeedbackSoft, 33, {}, {}},
        {T::FeedbackRigid, 24, {}, {}},
        {static_cast<T>(42), 33, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Telvo::hapticFeedbackTypeName(c.type)) + " at API " + std::to_string(c.api));
        // A new runtime for each row, because setup done for one API level would otherwise carry
        // over to the next.
        freshRuntime();
        onDevice(c.api);
        LogCapture log;
        // The interface takes a plain integer, which is how a value outside the enum can reach the
        // engine.
        Telvo::HapticAndroidInterface::orvaneHapticFeedeback(static_cast<int>(c.type));
        Strings expectedLogs;
        for (const std::string& l : c.logs) expectedLogs.push_back(l + std::to_string(c.api));
        // The whole log is compared, so an additional message or a different order of fallbacks
        // fails too.
        EXPECT_EQ(log.texts(), expectedLogs);
        EXPECT_EQ(vibratorCalls(), c.vibrates);
    }
}

TEST_F(AndroidVibrationEngineTest, WaveformsBecomeOffOnPatternsOnOlderDevices) {
    struct Case {
        std::vector<std::int64_t> timings;
        std::vector<std::int32_t> amplitudes;
        std::vector<std::int64_t> pattern;
    };
    // Amplitudes survive only as off or on, and neighbouring steps of the same kind are added up.
    // Silent 10 and 20 before a sounding 30 give {30, 30}; sounding 10 and 20 give {0, 30}, with a
    // zero wait in front. A lone silent step gives an empty pattern.
    for (const Case& c : {Case{{100, 50}, {0, 80}, {100, 50}},
                          Case{{25, 125, 25}, {50, 0, 50}, {125, 25, 0, 25}},
                          Case{{10, 20, 30}, {0, 0, 40}, {30, 30}},
                          Case{{10, 20}, {5, 6}, {0, 30}},
                          Case{{10}, {0}, {}}}) {
        EXPECT_EQ(AndroidVibrationEngine::convertToPattern(c.timings, c.amplitudes), c.pattern);
    }
    // The two-argument waveform plays its timings as the pattern, once.
    onDevice(22);
    AndroidVibrationEngine::createWaveform({0, 30, 10, 30}, 1);
    EXPECT_EQ(vibratorCalls(), (Strings{"android.os.Vibrator.vibrate([0, 30, 10, 30], -1)"}));
}

TEST_F(AndroidVibrationEngineTest, SupportFollowsTheVibratorFromApiLevelElevenAndDisposeEndsUse) {
    onDevice(10);
    EXPECT_FALSE(Telvo::HapticAndroidInterface::orvaneHapticIsSupport());
    freshRuntime();
    onDevice(11);
    EXPECT_TRUE(AndroidVibrationEngine::hasVibrator());
    // The answer changes without a new runtime, so the vibrator is asked again and not remembered
    // from setup.
    AndroidBridge::setHasVibrator(false);
    EXPECT_FALSE(AndroidVibrationEngine::hasVibrator());

    // Cancel still reaches the vibrator although the bridge now reports none.
    AndroidVibrationEngine::Cancel();
    EXPECT_EQ(AndroidBridge::callTexts().back(), "android.os.Vibrator.cancel()");
    AndroidVibrationEngine::Dispose();
    EXPECT_FALSE(AndroidVibrationEngine::hasVibrator());
    // After Dispose() a vibration request throws instead of being dropped quietly.
    EXPECT_THROW(AndroidVibrationEngine::vibrate(20L), std::logic_error);

    // The iOS entries are empty in this build.
    Telvo::HapticIOSInterface::orvaneHapticFeedeback(2);
    EXPECT_FALSE(Telvo::HapticIOSInterface::orvaneHapticIsSupport());
}

TEST_F(AndroidVibrationEngineTest, OffAndroidTheBridgeIsSilentAndSaysWhy) {
    LogCapture log;
    // No device was configured, so setup finds no vibrator; the request ends in one log message
    // and throws nothing.
    AndroidVibrationEngine::feedback(T::FeedbackHeavy);
    EXPECT_EQ(log.countContaining("[AndroidVibrationEngine::setUp] No vibrator available"), 1);
    EXPECT_FALSE(AndroidVibrationEngine::hasVibrator());
}

}  // namespace
