#include "framework/haptics/HapticIOSInterface.h"

namespace Telvo {

// The public entries forward to the native ones, which this build leaves empty.
void HapticIOSInterface::orvaneHapticFeedeback(int type) { _orvaneHapticFeedback(type); }
bool HapticIOSInterface::orvaneHapticIsSupport() { return _orvaneHapticIsSupport(); }
void HapticIOSInterface::orvaneHapticEnable() { _orvaneHapticEnable(); }
void HapticIOSInterface::orvaneHapticDisable() { _orvaneHapticDisable(); }

void HapticIOSInterface::_orvaneHapticFeedback(int) {}
bool HapticIOSInterface::_orvaneHapticIsSupport() { return false; }
void HapticIOSInterface::_orvaneHapticEnable() {}
void HapticIOSInterface::_orvaneHapticDisable() {}

}  // namespace Telvo
