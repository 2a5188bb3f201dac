/*
 * Turns haptic requests into Java calls on Android's vibrator service. Calls that reach the device
 * go through state(), which looks the service up on first use and keeps it, with the API level, in
 * a per-runtime record. feedback() maps a type to a predefined effect or a waveform; as the API
 * level drops, createPredefined() hands over to createOneShot() and that to vibrate(). The helper
 * vibrator() guards these calls: null means the request is silently dropped, and after Dispose()
 * it throws.
 */
#include "framework/haptics/AndroidVibrationEngine.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/AndroidJavaClass.h"
#include "engine/platform/Handheld.h"

#include <fmt/format.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace Telvo {

namespace {

// The bridge's state. A phone keeps it for the life of the process; here a process may run
// several runtimes (tests, tools), each with its own simulated device, so it lives per runtime.
struct VibrationState final : engine::RuntimeModule {
    bool setUp = false;
    bool disposed = false;
    engine::AndroidJavaObject _vibrator;
    // Stays empty below API level 26 or when set-up failed before loading it, so callers test it
    // before use.
    std::optional<engine::AndroidJavaClass> _vibrationEffectClass;
    // Stays 0 when set-up fails before the version is read; the level checks then choose their
    // oldest branch, which ends at a null vibrator.
    int _androidAPILevel = 0;
};

// Fetches the record from the current runtime on each call and sets it up the first time. A Java
// exception during set-up is logged and goes no further, so callers see a null vibrator or a
// missing effect class instead.
VibrationState& state() {
    VibrationState& s = engine::Runtime::current().module<VibrationState>();
    if (s.setUp) return s;
    // Set before the lookup, so a failed attempt is neither repeated nor logged again on later
    // calls.
    s.setUp = true;
    try {
        engine::AndroidJavaClass player(engine::AndroidBridge::kPlayerClass);
        auto activity = player.getStatic<engine::AndroidJavaObject>("currentActivity");
        s._vibrator = activity.call<engine::AndroidJavaObject>("getSystemService", std::string("vibrator"));
        s._androidAPILevel = engine::AndroidJavaClass("android.os.Build$VERSION").getStatic<int>("SDK_INT");
        if (s._androidAPILevel >= 26) s._vibrationEffectClass.emplace("android.os.VibrationEffect");
    } catch (const engine::AndroidJavaException& e) {
        // Not on Android, or the device lacks the service: vibration stays silent.
        engine::Log::error(fmt::format("[AndroidVibrationEngine::setUp] No vibrator available: {0}", e.what()));
    }
    // Belongs to the set-up, so in the editor it runs once per runtime, not once per vibration.
    if (engine::Application::isEditor()) engine::Handheld::vibrate();
    return s;
}

// The vibrator, or nullptr when there is none; after Dispose() a call is a programming error.
const engine::AndroidJavaObject* vibrator(const char* method) {
    // The disposed flag is tested before the null check because Dispose() also empties the
    // reference; in the other order, a call after Dispose() would pass for a device without a
    // vibrator.
    VibrationState& s = state();
    if (s.disposed)
        throw std::logic_error(fmt::format(
            "[AndroidVibrationEngine::{0}] the vibrator was released by Dispose(); make no vibration call after it",
            method));
    return s._vibrator.isNull() ? nullptr : &s._vibrator;
}

void logFallback(const char* text) { engine::Log::info(fmt::format("{0}{1}", text, state()._androidAPILevel)); }

// Chooses the strength that stands in for a predefined effect below API level 29. The cases are
// the ids feedback() passes: 0 gives 15, 1 gives 50, 2 gives 150 and 5 gives 250; another id, such
// as -1, gives 30.
int predefinedAmplitude(int effectId) {
    switch (effectId) {
        case 0: return static_cast<int>(AmplitudeValues::Selection);
        case 1: return static_cast<int>(AmplitudeValues::Light);
        case 2: return static_cast<int>(AmplitudeValues::Medium);
        case 5: return static_cast<int>(AmplitudeValues::Heavy);
        default: return static_cast<int>(AmplitudeValues::Default);
    }
}

// Asks vibrator() again instead of taking a pointer, so the null and disposed checks also cover
// the moment the effect is played.
void vibrateWith(const engine::AndroidJavaObject& effect) {
    if (const auto* v = vibrator("vibrate")) v->call("vibrate", effect);
}

}  // namespace

void AndroidVibrationEngine::feedback(HapticFeedbackType type) {
    switch (type) {
        case HapticFeedbackType::FeedbackLight: createPredefined(1); break;
        case HapticFeedbackType::FeedbackMedium: createPredefined(2); break;
        case HapticFeedbackType::FeedbackHeavy: createPredefined(5); break;
        case HapticFeedbackType::FeedbackSelection: createPredefined(0); break;
        // Timings in milliseconds pair by index with amplitudes, and amplitude 0 is a pause:
        // success is 25 ms at strength 50, 125 ms of silence, then 25 ms at 50 again. Both lists
        // must keep the same length when edited.
        case HapticFeedbackType::FeedbackSuccess: createWaveform({25, 125, 25}, {50, 0, 50}, -1); break;
        case HapticFeedbackType::FeedbackWarning: createWaveform({25, 200, 25}, {50, 0, 150}, -1); break;
        case HapticFeedbackType::FeedbackError:
            createWaveform({25, 75, 25, 75, 25, 75, 25}, {50, 0, 50, 0, 50, 0, 250}, -1);
            break;
        default: break;
    }
}

void AndroidVibrationEngine::createPredefined(int effectId) {
    VibrationState& s = state();
    if (s._androidAPILevel >= 29) {
        // Asking for the vibrator before building the effect avoids creating a Java object that
        // nothing could play, and makes a call after Dispose() throw with this method's name in
        // the message.
        if (!vibrator("createPredefined") || !s._vibrationEffectClass) return;
        vibrateWith(s._vibrationEffectClass->callStatic<engine::AndroidJavaObject>("createPredefined", effectId));
        return;
    }
    logFallback("[AndroidVibrationEngine::createPredefined] API 29 Not Supported! Current API Level: ");
    // At API level 27, id 5 becomes a 20 ms pulse of amplitude 250. At level 24, createOneShot()
    // falls back in turn, so two fallbacks are logged and a plain 20 ms pulse is left.
    createOneShot(DEFAULT_MILLISECONDS, predefinedAmplitude(effectId));
}

void AndroidVibrationEngine::createOneShot(long milliseconds, int amplitude) {
    VibrationState& s = state();
    if (s._androidAPILevel >= 26) {
        if (!vibrator("createOneShot") || !s._vibrationEffectClass) return;
        vibrateWith(
            s._vibrationEffectClass->callStatic<engine::AndroidJavaObject>("createOneShot", milliseconds, amplitude));
        return;
    }
    logFallback("[AndroidVibrationEngine::createOneShot] API 26 Not Supported! Current API Level: ");
    // The older call takes only a duration, so the amplitude is lost here.
    vibrate(milliseconds);
}

void AndroidVibrationEngine::createWaveform(const std::vector<std::int64_t>& timings,
                                            const std::vector<std::int32_t>& amplitudes, int repeat) {
    VibrationState& s = state();
    if (s._androidAPILevel >= 26) {
        if (!vibrator("createWaveform") || !s._vibrationEffectClass) return;
        vibrateWith(s._vibrationEffectClass->callStatic<engine::AndroidJavaObject>("createWaveform", timings,
                                                                                   amplitudes, repeat));
    } else if (s._androidAPILevel >= 21) {
        logFallback("[AndroidVibrationEngine::createWaveform] API 26 Not Supported! Current API Level: ");
        // The older pattern holds durations only, so different strengths above 0 all become plain
        // "on" time.
        vibrate(convertToPattern(timings, amplitudes), -1);
    } else {
        logFallback("[AndroidVibrationEngine::createWaveform] API 21 Not Supported! Current API Level: ");
        vibrate(DEFAULT_MILLISECONDS);
    }
}

void AndroidVibrationEngine::createWaveform(const std::vector<std::int64_t>& timings, int repeat) {
    VibrationState& s = state();
    if (s._androidAPILevel >= 26) {
        if (!vibrator("createWaveform") || !s._vibrationEffectClass) return;
        vibrateWith(s._vibrationEffectClass->callStatic<engine::AndroidJavaObject>("createWaveform", timings, repeat));
    } else if (s._androidAPILevel >= 21) {
        logFallback("[AndroidVibrationEngine::createWaveform] API 26 Not Supported! Current API Level: ");
        // Timings without amplitudes already alternate off and on, beginning with off, which is
        // the layout the older pattern call expects, so they need no conversion.
        vibrate(timings, -1);
    } else {
        logFallback("[AndroidVibrationEngine::createWaveform] API 21 Not Supported! Current API Level: ");
        vibrate(DEFAULT_MILLISECONDS);
    }
}

void AndroidVibrationEngine::vibrate(long milliseconds) {
    if (const auto* v = vibrator("vibrate")) v->call("vibrate", milliseconds);
}

void AndroidVibrationEngine::vibrate(const std::vector<std::int64_t>& pattern, int repeat) {
    if (const auto* v = vibrator("vibrate")) v->call("vibrate", pattern, repeat);
}

void AndroidVibrationEngine::Cancel() {
    if (const auto* v = vibrator("Cancel")) v->call("cancel");
}

void AndroidVibrationEngine::Dispose() {
    // Going through state() means the set-up has already run and cannot fill the reference again
    // later. The flag is not reset, so the vibrator stays released for the rest of this runtime.
    VibrationState& s = state();
    s._vibrator.dispose();
    s._vibrator = {};
    s.disposed = true;
}

bool AndroidVibrationEngine::hasVibrator() {
    VibrationState& s = state();
    // Reads the record directly instead of through vibrator(), so that after Dispose() the query
    // answers false where a vibration call would throw.
    if (s._androidAPILevel < 11 || s.disposed || s._vibrator.isNull()) return false;
    return s._vibrator.call<bool>("hasVibrator");
}

int AndroidVibrationEngine::androidAPILevel() { return state()._androidAPILevel; }

std::vector<std::int64_t> AndroidVibrationEngine::convertToPattern(const std::vector<std::int64_t>& timings,
                                                                   const std::vector<std::int32_t>& amplitudes) {
    constexpr int kDelay = static_cast<int>(ConvertingOperation::Delay);
    constexpr int kDuration = static_cast<int>(ConvertingOperation::Duration);
    std::vector<std::int64_t> out;
    std::int64_t off = 0, on = 0;
    int flags = 0;
    auto flush = [&] {
        out.push_back(off);
        out.push_back(on);
        off = on = 0;
        flags = 0;
    };
    // Lists of different lengths are read up to the shorter one; surplus entries are ignored.
    const std::size_t n = std::min(timings.size(), amplitudes.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (amplitudes[i] > 0) {
            flags |= kDuration;
            on += timings[i];
            if (flags != kDuration) flush();
        } else {
            off += timings[i];
            if (flags & kDuration)
                flush();
            else
                flags = kDelay;
        }
    }
    // Writes out the "on" time still open when the input ends. A pause left at the end is dropped,
    // so a waveform whose amplitudes are all 0 gives an empty pattern.
    if (on >= 1 && flags == kDuration) {
        out.push_back(off);
        out.push_back(on);
    }
    return out;
}

}  // namespace Telvo
