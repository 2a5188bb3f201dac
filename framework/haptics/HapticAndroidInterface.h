#pragma once
// The haptic manager's entry on Android: forwards to AndroidVibrationEngine.

namespace Telvo {

class HapticAndroidInterface {
public:
    // `type` is a HapticFeedbackType value.
    static void orvaneHapticFeedeback(int type);
    [[nodiscard]] static bool orvaneHapticIsSupport();
};

}  // namespace Telvo
