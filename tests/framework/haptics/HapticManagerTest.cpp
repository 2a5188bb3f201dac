/*
 * Follows haptic pulses from the HapticManager to the calls recorded by a simulated Android
 * device. The static entry points act on the manager in the scene, whose timed sequences move on
 * as frames are stepped, and the tests read off the times at which new vibrator calls appear. The
 * manager's active switch silences pulses without stopping their timing, and an attached
 * HapticDebugger shows what was played. A separate test covers the saved setting that decides the
 * switch at start-up.
 */
#include "framework/haptics/HapticManager.h"

#include "engine/core/Time.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/assets/Resources.h"
#include "framework/haptics/HapticDebugger.h"
#include "framework/persistence/BaseDataSO.h"
#include "framework/persistence/BaseDatabase.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace engine;
using Telvo::HapticDebugger;
using Telvo::HapticFeedbackData;
using Telvo::HapticManager;
using T = Telvo::HapticFeedbackType;
using testing_support::RuntimeTest;

namespace {

// Frames of 1/16 s: the waits below are whole multiples, so no pulse lands a frame late by rounding.
constexpr float kDt = 1.0f / 16.0f;

class HapticManagerTest : public RuntimeTest {
protected:
    HapticManagerTest() {
        AndroidDeviceOptions o;
        o.isAndroid = true;
        o.apiLevel = 33;
        AndroidBridge::configure(o);
        // The device is configured before the manager exists. One frame then lets it start, and
        // the calls made up to there are cleared so that counts begin at zero.
        manager = &scene().createObject("Haptics").addComponent<HapticManager>();
        frames(1);
        AndroidBridge::clearCalls();
    }
    // Counts since the last clearCalls(), so callers either clear first or compare with an earlier
    // count.
    static int vibrations() {
        int n = 0;
        for (const std::string& c : AndroidBridge::callTexts())
            if (c.rfind("android.os.Vibrator.vibrate", 0) == 0) ++n;
        return n;
    }
    // Steps `seconds` of game time and returns the times (from now) at which pulses came.
    std::vector<float> pulsesOver(float seconds) {
        std::vector<float> at;
        const float t0 = Time::time();
        // Starts from the present count, so pulses that came before this call are not reported.
        int seen = vibrations();
        // Adding 0.5 rounds to the nearest whole frame: 0.375 s / 0.0625 s gives 6 frames.
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) {
            frames(1, kDt);
            // Rounded to the frame: the clock itself is a float.
            for (int n = vibrations(); seen < n; ++seen) at.push_back(std::round((Time::time() - t0) / kDt) * kDt);
        }
        return at;
    }
    HapticManager* manager = nullptr;
};

TEST_F(HapticManagerTest, RepeatPulsesAtOnceThenEachIntervalAndARestartCancelsWhatWasDue) {
    HapticManager::Repeat(T::FeedbackHeavy, 3, 0.25f);
    EXPECT_EQ(vibrations(), 1);  // the first pulse at once
    std::vector<float> at = pulsesOver(0.375f);
    EXPECT_EQ(at, (std::vector<float>{0.25f}));
    // Two pulses have come, at 0 and 0.25 s. The restart adds its own at once, which makes three,
    // and the silent second after it proves that the old third pulse was cancelled.
    HapticManager::Repeat(T::FeedbackHeavy, 1, 0.25f);  // the pulse due at 0.5 s never comes
    EXPECT_EQ(vibrations(), 3);
    EXPECT_TRUE(pulsesOver(1.0f).empty());

    struct Case {
        float count;
        int pulses;
    };
    // The count is a float: 2.5 gives three pulses, while zero and negative counts give none, not
    // even the immediate one.
    for (const Case c : {Case{0, 0}, Case{2.5f, 3}, Case{-1, 0}, Case{1, 1}}) {
        AndroidBridge::clearCalls();
        manager->repeat(T::FeedbackLight, c.count, 0.0625f);
        pulsesOver(1.0f);
        EXPECT_EQ(vibrations(), c.pulses) << c.count;
    }
}

TEST_F(HapticManagerTest, CustomSequencesWaitBeforeEachPulseAndMismatchedListsAreRefused) {
    HapticManager::CreateCustom({T::FeedbackLight, T::FeedbackHeavy}, {0.25f, 0.5f});
    EXPECT_EQ(vibrations(), 0);
    // The lengths are checked before anything is stopped, so a refused call leaves the sequence
    // already under way alone.
    EXPECT_THROW(manager->createCustom({T::FeedbackLight, T::FeedbackHeavy}, {0.5f}), std::invalid_argument);
    try {
        manager->createCustom({T::FeedbackLight}, {});
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "[HapticManageR::createCustom] type and interval list length is not equal!");
    }
    // The running sequence went on untouched.
    EXPECT_EQ(pulsesOver(1.0f), (std::vector<float>{0.25f, 0.75f}));
    const std::vector<std::string> calls = AndroidBridge::callTexts();
    // Times alone would not show which feedback was played; the effect ids do, 1 for light and 5
    // for heavy.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "android.os.VibrationEffect.createPredefined(1)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "android.os.VibrationEffect.createPredefined(5)"), calls.end());
}

TEST_F(HapticManagerTest, TheSwitchSilencesAnEndlessPulseWhichKeepsItsRhythmUntilStopped) {
    HapticManager::StartHaptic(T::FeedbackSelection, 0.5f);
    // Unlike Repeat, the endless pulse waits one interval before its first beat.
    EXPECT_EQ(pulsesOver(1.0f), (std::vector<float>{0.5f, 1.0f}));
    manager->setIsActive(false);
    // The beats due 1.5 s and 2.0 s after the start fall into this stretch and are swallowed. It
    // ends at 2.25 s, so the next beats, at 2.5 s and 3.0 s, come 0.25 s and 0.75 s into the
    // following window.
    EXPECT_TRUE(pulsesOver(1.25f).empty());
    EXPECT_TRUE(manager->conditionalRepetableCoroutine().isRunning());
    manager->setIsActive(true);
    // Still on its own beat: 2.0 s and 2.5 s after the start.
    EXPECT_EQ(pulsesOver(1.0f), (std::vector<float>{0.25f, 0.75f}));

    manager->repeat(T::FeedbackLight, 100, 0.5f);
    HapticManager::StopHaptic();
    EXPECT_FALSE(manager->conditionalRepetableCoroutine().isRunning());
    // Drops the repeat's immediate pulse from the count, leaving its beats at 0.5 s and 1.0 s.
    AndroidBridge::clearCalls();
    EXPECT_EQ(pulsesOver(1.0f).size(), 2u);  // only the repeat, which stopHaptic leaves alone
}

TEST_F(HapticManagerTest, SupportComesFromTheBridgeAndTheEntryPointsNeedAManager) {
    EXPECT_TRUE(manager->isSupport());
    AndroidBridge::setHasVibrator(false);
    EXPECT_FALSE(manager->isSupport());
    AndroidBridge::setHasVibrator(true);

    destroyImmediate(manager->sceneObject());
    AndroidBridge::clearCalls();
    HapticManager::Feedback(T::FeedbackHeavy);
    HapticManager::Repeat(T::FeedbackHeavy, 3, 0.1f);
    // The lists differ in length, yet nothing is thrown: without a manager the static entry
    // returns before the check that createCustom() makes.
    HapticManager::CreateCustom({T::FeedbackHeavy}, {0.1f, 0.2f});
    HapticManager::StartHaptic(T::FeedbackHeavy, 0.1f);
    HapticManager::StopHaptic();
    frames(10);
    EXPECT_EQ(vibrations(), 0);
}

TEST_F(HapticManagerTest, TheDebuggerShowsEachFeedbackAsAShrinkingBoxAndTracesTheBridge) {
    SceneObject& overlay = scene().createObject("Overlay");
    RectTransform::ensure(overlay);
    auto& debugger = overlay.addComponent<HapticDebugger>();
    SceneObject& traceObject = scene().createObject("Trace");
    RectTransform::ensure(traceObject);
    debugger._traceText = &traceObject.addComponent<Text>();
    // The manager reports to a debugger only through this field, so it is set before the first
    // feedback.
    manager->_debugger = &debugger;
    frames(1, kDt);

    manager->feedback(T::FeedbackLight);
    manager->feedback(T::FeedbackHeavy);
    manager->feedback(T::FeedbackError);
    ASSERT_EQ(debugger._lastFeedbacks.size(), 3u);
    struct Case {
        float lifeTime;
        Color color;
    };
    // Life time and colour depend on the type, and entries keep the order in which the feedbacks
    // were played.
    const Case expected[] = {{0.25f, Color::green()}, {0.45f, Color::red()}, {1.0f, Color::white()}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(debugger._lastFeedbacks[i].lifeTime, expected[i].lifeTime);
        EXPECT_EQ(debugger._lastFeedbacks[i].color, expected[i].color);
    }
    frames(2, kDt);  // 0.125 s: the light box is half gone
    // A copy, because the entry leaves the list once its time is up and is still asked for
    // isComplete() afterwards.
    const HapticFeedbackData light = debugger._lastFeedbacks[0];
    // Slot 2 begins at 2 * 100 = 200. A box of 100 shrunk to 50 stays centred, which leaves a
    // margin of 25 on each side.
    EXPECT_EQ(light.debug(2, nullptr), Rect(25 + 200, 25, 50, 50));
    ASSERT_EQ(debugger.boxes().size(), 3u);
    // Hides the fixture's runtime of the same name for the rest of this test.
    auto& rt = static_cast<RectTransform&>(debugger.boxes()[0]->transform());
    EXPECT_EQ(rt.sizeDelta(), Vector2(50, 50));
    EXPECT_NE(traceObject.getComponent<Text>()->text().find("android.os.Vibrator.vibrate"), std::string::npos);

    // Six frames in all make 0.375 s: past the light one's 0.25 s but short of the heavy one's
    // 0.45 s, so heavy moves to the front.
    frames(4, kDt);  // past 0.25 s: the light one is done and its box hidden
    EXPECT_EQ(debugger._lastFeedbacks.size(), 2u);
    EXPECT_TRUE(light.isComplete());
    EXPECT_EQ(debugger._lastFeedbacks[0].type, T::FeedbackHeavy);
    // The box object is kept and switched off, not destroyed, so the third entry of boxes() can
    // still be read.
    EXPECT_FALSE(debugger.boxes()[2]->sceneObject().activeSelf());

    // A silenced manager tells the debugger nothing either.
    manager->setIsActive(false);
    manager->feedback(T::FeedbackMedium);
    EXPECT_EQ(debugger._lastFeedbacks.size(), 2u);
}

}  // namespace

namespace {

// A store whose main asset is made in code (no files are read: a first installation).
class SettingsStore : public Telvo::BaseDatabase {
public:
    Telvo::BaseDataSO& getDatabaseSO() override { return *main; }
    std::int32_t getDBVersion() override { return 0; }
    void setDBVersion(std::int32_t) override {}
    std::int32_t getPreviousVersionNumber() override { return 0; }
    // Not owned, and it must be set before getDatabaseSO() is called, which dereferences it.
    Telvo::BaseDataSO* main = nullptr;
};

TEST(HapticManagerSettingTest, TheSavedDisableHapticFlagSilencesTheManagerAtStartUp) {
    // Both values are tried, so a manager that ignored the setting would fail one of the two
    // rounds.
    for (const bool disabled : {true, false}) {
        // Declared before the runtime and so destroyed after it, which keeps the data directory in
        // place for the runtime's whole life.
        testing_support::TempDir data;
        engine::RuntimeOptions o;
        o.dataDir = data.path();
        engine::Runtime rt(o);
        engine::Scene& s = rt.createScene("Boot");
        auto& main = engine::Resources::create<Telvo::BaseDataSO>();
        main.disableHaptic = disabled;
        SceneObject& storeObject = s.createObject("Store");
        // The object stays inactive while the store is added and main is assigned, so the store
        // becomes active only with its asset in place.
        storeObject.setActive(false);
        storeObject.addComponent<SettingsStore>().main = &main;
        storeObject.setActive(true);
        // Created after the store is active, so the saved flag can be read when the step below
        // starts the manager.
        auto& m = s.createObject("Haptics").addComponent<HapticManager>();
        rt.step(1, 1.0f / 60.0f);
        EXPECT_EQ(m.isActive(), !disabled);
    }
}

}  // namespace
