#pragma once
// Vibration on Android through the engine's Java bridge: the vibrator service of the running
// activity, android.os.VibrationEffect from API level 26. Each call picks, by the device's API
// level, the vibration-effect call or the older duration/pattern call, and logs every fallback
// with the API level. The set-up runs on first use, once per runtime (a phone process runs one).

#include "framework/haptics/HapticFeedbackType.h"

#include <cstdint>
#include <vector>

namespace Telvo {

// Android's predefined effect constants.
enum class VibrationEffectID : std::int32_t {
    DefaultAmplitude = -1,
    EffectClick = 0,
    EffectDoubleClick = 1,
    EffectTick = 2,
    EffectHeavyClick = 5,
};

// Amplitudes on Android's scale 1..255 (0 is off).
enum class AmplitudeValues : std::int32_t { Default = 30, Selection = 15, Light = 50, Medium = 150, Heavy = 250 };

// Flags of the waveform-to-pattern conversion.
enum class ConvertingOperation : int { None = 0, Delay = 1, Duration = 2 };

class AndroidVibrationEngine {
public:
    // Duration of every fallback pulse, in milliseconds.
    static constexpr long DEFAULT_MILLISECONDS = 20;

    // The vibration of a feedback type; FeedbackSoft, FeedbackRigid and unknown values do nothing.
    static void feedback(HapticFeedbackType type);

    static void createPredefined(int effectId);
    static void createOneShot(long milliseconds, int amplitude);
    // `repeat` is the index to loop from, -1 to play once.
    static void createWaveform(const std::vector<std::int64_t>& timings, const std::vector<std::int32_t>& amplitudes,
                               int repeat);
    static void createWaveform(const std::vector<std::int64_t>& timings, int repeat);

    // The older vibrator calls.
    static void vibrate(long milliseconds);
    static void vibrate(const std::vector<std::int64_t>& pattern, int repeat);

    // Stops the current vibration.
    static void Cancel();
    // Lets go of the vibrator service; vibration calls after this are refused with an error.
    static void Dispose();

    [[nodiscard]] static bool isAndroid() noexcept { return true; }
    // False below API level 11.
    [[nodiscard]] static bool hasVibrator();
    // The device's API level as read at set-up.
    [[nodiscard]] static int androidAPILevel();

    // A waveform as the older on/off pattern (off first), for devices below API level 26.
    [[nodiscard]] static std::vector<std::int64_t> convertToPattern(const std::vector<std::int64_t>& timings,
                                                                    const std::vector<std::int32_t>& amplitudes);
};

}  // namespace Telvo
