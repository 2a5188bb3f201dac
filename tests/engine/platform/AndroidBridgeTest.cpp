/*
 * Exercises the Java bridge in a process switched to Android by a flag: class handles are opened
 * by Java name, objects are fetched through them, and calls are checked for their result, recorded
 * text and error message. The API level, locale and vibrator presence are settings of the bridge
 * as a whole, not of a handle, so tests set them before the calls that depend on them. Calls are
 * recorded in the order made, failed ones included.
 */
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/AndroidJavaClass.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::RuntimeTest;

namespace {

using Strings = std::vector<std::string>;

class AndroidBridgeTest : public RuntimeTest {
protected:
    AndroidBridgeTest() { AndroidBridge::setIsAndroid(true); }

    // Goes from the player class through its current activity to the system service. These steps
    // are recorded too, so they put three entries ahead of whatever a test calls on the result.
    static AndroidJavaObject vibrator() {
        AndroidJavaClass player(AndroidBridge::kPlayerClass);
        auto activity = player.getStatic<AndroidJavaObject>("currentActivity");
        return activity.call<AndroidJavaObject>("getSystemService", "vibrator");
    }
    // The message of the AndroidJavaException `fn` throws.
    template <class F>
    static std::string javaError(F&& fn) {
        // Other exception types pass through and fail the test. If nothing is thrown, the text
        // returned matches none of the expected messages.
        try {
            fn();
        } catch (const AndroidJavaException& e) {
            return e.what();
        }
        return "(nothing thrown)";
    }
};

TEST_F(AndroidBridgeTest, TheBridgeExistsOnlyOnAndroid) {
    {
        // Creating a runtime sets the flag from its own platform, so the true set by the fixture
        // no longer holds here.
        Runtime desktop;  // LinuxPlayer: not Android unless told
        EXPECT_FALSE(AndroidBridge::isAndroid());
        EXPECT_EQ(javaError([] { AndroidJavaClass("java.util.Locale"); }),
                  "[AndroidJavaClass::AndroidJavaClass] the Java bridge exists only on Android; this runtime "
                  "is not an "
                  "Android device");
    }
    RuntimeOptions o;
    o.platform = RuntimePlatform::Android;
    // The platform option alone turns the bridge on; with no API level given, the device reports
    // 33.
    Runtime phone(o);
    EXPECT_TRUE(AndroidBridge::isAndroid());
    EXPECT_EQ(AndroidJavaClass("android.os.Build$VERSION").getStatic<int>("SDK_INT"), 33);
}

TEST_F(AndroidBridgeTest, ApiLevelAndLocaleComeFromTheOptions) {
    AndroidDeviceOptions o;
    o.isAndroid = true;
    o.apiLevel = 24;
    o.locale = "pt-br";
    AndroidBridge::configure(o);
    EXPECT_EQ(AndroidJavaClass("android.os.Build$VERSION").getStatic<int>("SDK_INT"), 24);

    struct Case {
        const char* locale;
        const char* language;
        const char* country;
        const char* text;
    };
    // The separator may be a dash or an underscore, and the region is put in upper case: pt-br
    // splits into pt and BR and prints as pt_BR. Without a region the country is empty and no
    // underscore is printed; a region of three digits, as 419, is accepted.
    for (const Case& c : {Case{"pt-br", "pt", "BR", "pt_BR"}, Case{"de_DE", "de", "DE", "de_DE"},
                          Case{"ro", "ro", "", "ro"}, Case{"es-419", "es", "419", "es_419"}}) {
        SCOPED_TRACE(c.locale);
        AndroidBridge::setLocale(c.locale);
        AndroidJavaClass localeClass("java.util.Locale");
        auto locale = localeClass.callStatic<AndroidJavaObject>("getDefault");
        EXPECT_EQ(locale.call<std::string>("getLanguage"), c.language);
        EXPECT_EQ(locale.call<std::string>("getCountry"), c.country);
        EXPECT_EQ(locale.call<std::string>("toString"), c.text);
        locale.dispose();
        // Disposing ends the handle: the same call that worked above must now throw.
        EXPECT_THROW(locale.call<std::string>("getLanguage"), std::logic_error);
    }
    // Refused in turn: no text, a one-letter language, a three-letter region, a space as
    // separator, and digits as the language.
    for (const char* bad : {"", "e", "en_USA", "en US", "12_US"})
        EXPECT_THROW(AndroidBridge::setLocale(bad), std::invalid_argument) << bad;
    EXPECT_THROW(AndroidBridge::setApiLevel(0), std::invalid_argument);
}

TEST_F(AndroidBridgeTest, EveryCallIsRecordedWithItsArgumentsAndResult) {
    AndroidBridge::setApiLevel(29);
    auto vib = vibrator();
    EXPECT_TRUE(vib.call<bool>("hasVibrator"));
    // The L matters: the C++ argument type picks the Java overload, and an int does not match
    // vibrate(long).
    vib.call("vibrate", 20L);
    vib.call("vibrate", std::vector<long>{0, 125, 25, 0}, -1);
    AndroidJavaClass effects("android.os.VibrationEffect");
    // The factory call gets its own entry first. The effect is then printed inside the vibrate
    // entry as the call that made it, so its duration and amplitude can be read there.
    vib.call("vibrate", effects.callStatic<AndroidJavaObject>("createOneShot", 20L, 250));
    vib.call("vibrate", effects.callStatic<AndroidJavaObject>("createWaveform", std::vector<long>{100, 50},
                                                              std::vector<int>{0, 80}, -1));
    vib.call("vibrate", effects.callStatic<AndroidJavaObject>("createPredefined", 5));
    vib.call("cancel");

    EXPECT_EQ(
        AndroidBridge::callTexts(),
        (Strings{"class com.trimlands.engine.Player", "com.trimlands.engine.Player.currentActivity",
                 "android.app.Activity.getSystemService(\"vibrator\")", "android.os.Vibrator.hasVibrator()",
                 "android.os.Vibrator.vibrate(20)", "android.os.Vibrator.vibrate([0, 125, 25, 0], -1)",
                 "class android.os.VibrationEffect", "android.os.VibrationEffect.createOneShot(20, 250)",
                 "android.os.Vibrator.vibrate(VibrationEffect.createOneShot(20, 250))",
                 "android.os.VibrationEffect.createWaveform([100, 50], [0, 80], -1)",
                 "android.os.Vibrator.vibrate(VibrationEffect.createWaveform([100, 50], [0, 80], -1))",
                 "android.os.VibrationEffect.createPredefined(5)",
                 "android.os.Vibrator.vibrate(VibrationEffect.createPredefined(5))",
                 "android.os.Vibrator.cancel()"}));
    // Entries 0 to 2 come from vibrator(), so 3 is hasVibrator and 4 the first vibrate. Results
    // and arguments are kept as text.
    const auto& calls = AndroidBridge::calls();
    EXPECT_EQ(calls[3].kind, JavaCallKind::Call);
    EXPECT_EQ(calls[3].result, "true");
    EXPECT_EQ(calls[4].arguments, "20");
    AndroidBridge::clearCalls();
    EXPECT_TRUE(AndroidBridge::calls().empty());

    // The setting is read when the call is made, so a vibrator handle fetched earlier sees the
    // change.
    AndroidBridge::setHasVibrator(false);
    EXPECT_FALSE(vib.call<bool>("hasVibrator"));
}

TEST_F(AndroidBridgeTest, MembersExistFromTheApiLevelAndroidAddedThem) {
    AndroidBridge::setApiLevel(28);
    // At API 28 the class can be opened and only the method lookup fails; at 25, further down,
    // opening the class itself fails.
    AndroidJavaClass effects("android.os.VibrationEffect");
    EXPECT_EQ(javaError([&] { effects.callStatic<AndroidJavaObject>("createPredefined", 5); }),
              "[AndroidJavaObject::callStatic] java.lang.NoSuchMethodError: no static method "
              "createPredefined(int) in "
              "android.os.VibrationEffect (added in API 29; the device runs API 28)");

    AndroidBridge::setApiLevel(25);
    EXPECT_EQ(javaError([] { AndroidJavaClass("android.os.VibrationEffect"); }),
              "[AndroidJavaClass::AndroidJavaClass] java.lang.ClassNotFoundException: "
              "android.os.VibrationEffect (added "
              "in API 26; the device runs API 25)");

    AndroidBridge::setApiLevel(10);
    auto vib = vibrator();
    EXPECT_NE(javaError([&] { vib.call<bool>("hasVibrator"); }).find("added in API 11"), std::string::npos);
    vib.call("vibrate", 20L);  // the old calls stay
    EXPECT_EQ(AndroidBridge::calls().back().toString(), "android.os.Vibrator.vibrate(20)");
    // The vibrate that worked is the last entry, so the hasVibrator that threw is the one before
    // it.
    EXPECT_NE(AndroidBridge::calls()[AndroidBridge::calls().size() - 2].error,
              "");  // the failed call is recorded
}

TEST_F(AndroidBridgeTest, WrongCallsThrowNamingWhatIsWrong) {
    // At level 30 the effect class and its factories exist, so the errors below come from the
    // calls themselves and not from a level set too low.
    AndroidBridge::setApiLevel(30);
    auto vib = vibrator();
    AndroidJavaClass effects("android.os.VibrationEffect");
    // The call is stored and runs only inside javaError, where its exception is caught. Messages
    // are compared whole, including the prefix that names the C++ entry point.
    struct Case {
        const char* label;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"unknown class", [] { AndroidJavaClass("android.os.Flashlight"); },
         "[AndroidJavaClass::AndroidJavaClass] java.lang.ClassNotFoundException: android.os.Flashlight"},
        {"unknown method", [&] { vib.call("explode"); },
         "[AndroidJavaObject::call] java.lang.NoSuchMethodError: no method explode() in android.os.Vibrator"},
        {"unknown field",
         [] { AndroidJavaClass("android.os.Build$VERSION").getStatic<std::string>("CODENAME"); },
         "[AndroidJavaObject::getStatic] java.lang.NoSuchFieldError: no static field CODENAME in "
         "android.os.Build$VERSION"},
        {"int where Java wants a long", [&] { vib.call("vibrate", 20); },
         "[AndroidJavaObject::call] java.lang.NoSuchMethodError: no method vibrate(int) in "
         "android.os.Vibrator; it has "
         "vibrate(long), vibrate(long[], int), vibrate(android.os.VibrationEffect)"},
        {"wrong result type",
         [] { (void)AndroidJavaClass("android.os.Build$VERSION").getStatic<long>("SDK_INT"); },
         "[AndroidJavaObject::getStatic] SDK_INT returned int, not long"},
        {"amplitude out of range", [&] { effects.callStatic<AndroidJavaObject>("createOneShot", 20L, 0); },
         "[AndroidJavaObject::callStatic] java.lang.IllegalArgumentException: amplitude must be "
         "DEFAULT_AMPLITUDE (-1) "
         "or between 1 and 255 (was 0)"},
        {"waveform lengths differ",
         [&] {
             effects.callStatic<AndroidJavaObject>("createWaveform", std::vector<long>{1, 2},
                                                   std::vector<int>{1}, -1);
         },
         "[AndroidJavaObject::callStatic] java.lang.IllegalArgumentException: timings and amplitudes must "
         "have the "
         "same length (2 and 1)"},
        {"silent waveform",
         [&] {
             // This is the form without amplitudes. The repeat index is valid, so the timings, all
             // 0, are the only reason to refuse it.
             effects.callStatic<AndroidJavaObject>("createWaveform", std::vector<long>{0, 0}, -1);
         },
         "[AndroidJavaObject::callStatic] java.lang.IllegalArgumentException: at least one timing must be "
         "greater "
         "than zero"},
        {"repeat outside the pattern",
         [&] {
             // A pattern of two has indexes 0 and 1, and -1 stands for no repeat, so 2 is the
             // first value past the end.
             vib.call("vibrate", std::vector<long>{0, 20}, 2);
         },
         "[AndroidJavaObject::call] java.lang.ArrayIndexOutOfBoundsException: repeat index 2 is out of range "
         "for a "
         "pattern of 2"},
        {"call on null", [&] { AndroidJavaObject().call("cancel"); },
         "[AndroidJavaObject::call] java.lang.NullPointerException: cancel called on null"},
    };
    for (const auto& c : cases) EXPECT_EQ(javaError(c.call), c.message) << c.label;

    auto activity =
        AndroidJavaClass(AndroidBridge::kPlayerClass).getStatic<AndroidJavaObject>("currentActivity");
    // An unknown service gives a null object and does not throw; the error comes only when
    // something is called on it.
    EXPECT_TRUE(activity.call<AndroidJavaObject>("getSystemService", "camera").isNull());
    EXPECT_THROW(effects.call("cancel"), std::logic_error);  // instance call on a class handle
}

}  // namespace
