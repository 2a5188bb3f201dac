#pragma once
// The loading bar's own progress: small random advances, quick while little is shown and slower
// near the end, so that the bar keeps moving while the engine reports nothing new.

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

struct FakeLoading {
    float _currentRatio = 0;  // 0..1
    float _lastTime = 0;      // game time of the last advance allowed
    float _waitForSec = 0;    // pause before the next advance

    [[nodiscard]] float currentRatio() const noexcept { return _currentRatio; }
    // Whether an advance may happen now; when it may, the next pause is chosen: none up to 0.8,
    // 0.016 to 0.05 s above.
    bool isReady();
    // One random step: 0.10 to 0.15 up to 0.5, 0.01 to 0.03 above.
    [[nodiscard]] float randomStep() const;
    // Adds one random step and returns the new ratio.
    float getFakePercentage();
    void updateCurrentRatio(float realRatio) noexcept { _currentRatio = realRatio; }

    static void reflect(engine::TypeBuilder<FakeLoading>& t);
};

}  // namespace Telvo
