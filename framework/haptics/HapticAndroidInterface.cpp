/*
 * Casts the integer to the enum without a range check; a number outside the enum reaches the
 * engine's default case and causes no vibration.
 */
#include "framework/haptics/HapticAndroidInterface.h"

#include "framework/haptics/AndroidVibrationEngine.h"

namespace Telvo {

void HapticAndroidInterface::orvaneHapticFeedeback(int type) {
    AndroidVibrationEngine::feedback(static_cast<HapticFeedbackType>(type));
}

bool HapticAndroidInterface::orvaneHapticIsSupport() { return AndroidVibrationEngine::hasVibrator(); }

}  // namespace Telvo
