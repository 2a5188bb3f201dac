#pragma once
// The haptic manager's entry on iOS. The native haptics functions are not part of this build:
// every entry does nothing and the support query answers false.

namespace Telvo {

class HapticIOSInterface {
public:
    static void orvaneHapticFeedeback(int type);
    [[nodiscard]] static bool orvaneHapticIsSupport();
    static void orvaneHapticEnable();
    static void orvaneHapticDisable();

private:
    static void _orvaneHapticFeedback(int type);
    [[nodiscard]] static bool _orvaneHapticIsSupport();
    static void _orvaneHapticEnable();
    static void _orvaneHapticDisable();
};

}  // namespace Telvo
