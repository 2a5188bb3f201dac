#pragma once
// The simulated Android device of the current runtime, reached the way code on a phone reaches
// the operating system: through a Java-style bridge (AndroidJavaClass, AndroidJavaObject). The
// device offers the Java classes and members the framework uses: the player's current activity and
// its vibrator service, android.os.VibrationEffect, android.os.Build$VERSION.SDK_INT and
// java.util.Locale, each at the API levels Android offers them, with Android's argument checks.
// Anything else is an unknown class or method and throws. Every call is recorded for tests.
//
// The device's API level, locale, vibrator and whether the runtime runs on Android are options:
// set them with configure() or the setters (tests, the headless runner's command line).

#include "engine/platform/JavaValue.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// What the Java side raised (ClassNotFoundException, NoSuchMethodError,
// IllegalArgumentException, ...). The text begins with the bridge method that was called.
class AndroidJavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AndroidDeviceOptions {
    // nullopt: Android when the runtime's platform is RuntimePlatform::Android.
    std::optional<bool> isAndroid;
    int apiLevel = 33;
    // Language, then optionally "_" or "-" and the country: "en_US", "de-DE", "ro".
    std::string locale = "en_US";
    bool hasVibrator = true;
};

enum class JavaCallKind { FindClass, GetStatic, CallStatic, Call };

// One call across the bridge, as recorded.
struct AndroidCall {
    JavaCallKind kind = JavaCallKind::Call;
    std::string className;  // for Call: the class of the object called
    std::string member;     // method or field; empty for FindClass
    std::string arguments;  // the arguments as text, comma-separated: 20, 250 / [100, 50], -1
    std::string result;     // the result as text ("" for void and FindClass)
    std::string error;      // the exception text when the call threw
    // "android.os.Vibrator.vibrate(20)", "android.os.Build$VERSION.SDK_INT", "class java.util.Locale".
    [[nodiscard]] std::string toString() const;
};

class AndroidBridge {
public:
    // The engine's player class on Android; its static field "currentActivity" is the running
    // activity.
    static constexpr const char* kPlayerClass = "com.trimlands.engine.Player";

    static void configure(const AndroidDeviceOptions& options);
    // The options in force, isAndroid resolved.
    [[nodiscard]] static AndroidDeviceOptions options();
    [[nodiscard]] static bool isAndroid();
    [[nodiscard]] static int apiLevel();
    // In Java form: "en_US".
    [[nodiscard]] static std::string locale();
    [[nodiscard]] static bool hasVibrator();
    static void setIsAndroid(bool on);
    // 1 to 99; throws std::invalid_argument otherwise.
    static void setApiLevel(int level);
    // Throws std::invalid_argument for text that is no locale.
    static void setLocale(const std::string& locale);
    static void setHasVibrator(bool on);

    [[nodiscard]] static const std::vector<AndroidCall>& calls();
    static void clearCalls();
    // The recorded calls as text (AndroidCall::toString), handy for comparing.
    [[nodiscard]] static std::vector<std::string> callTexts();

    // --- The bridge itself; AndroidJavaClass and AndroidJavaObject call these ---
    // Throws AndroidJavaException for an unknown class (or one the API level lacks), and when the
    // runtime is not on Android.
    static void findClass(const std::string& className);
    static JavaValue getStatic(const std::string& className, const std::string& field);
    static JavaValue callStatic(const std::string& className, const std::string& method,
                                const std::vector<JavaValue>& args);
    // `self` must be an object reference.
    static JavaValue call(const JavaValue& self, const std::string& method,
                          const std::vector<JavaValue>& args);
};

}  // namespace engine
