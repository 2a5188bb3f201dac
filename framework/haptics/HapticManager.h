#pragma once
// Haptic feedback by name: a persistent singleton that hands each feedback type to the platform
// bridge (Android through the Java bridge, iOS through its native entries) and builds timed
// sequences on top - a feedback repeated, a custom sequence with its own delays, an endless pulse
// until stopped. Each kind runs at most one routine (starting one stops the running one of the same
// kind); waits are in scaled game time. `isActive` silences every pulse without stopping routines.
//
//   HapticManager::Feedback(HapticFeedbackType::FeedbackHeavy);
//   HapticManager::Repeat(HapticFeedbackType::FeedbackLight, 3, 0.2f);   // at 0, 0.2 and 0.4 s
//   HapticManager::StartHaptic(HapticFeedbackType::FeedbackSelection, 1); // until StopHaptic()

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "framework/core/SingletonDontDestroy.h"
#include "framework/haptics/HapticFeedbackType.h"

#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

class HapticDebugger;

class HapticManager : public SingletonDontDestroy<HapticManager> {
public:
    // Master switch.
    bool _isActive = true;
    // Told of every feedback given; may be empty.
    engine::Ref<HapticDebugger> _debugger;
    engine::RoutineHandle _repeatCoroutine;
    engine::RoutineHandle _customCoroutine;
    engine::RoutineHandle _conditionalRepetableCoroutine;

    // --- class-level entry points; each does nothing without a manager ---
    static void Feedback(HapticFeedbackType type);
    static void Repeat(HapticFeedbackType type, float count, float interval);
    static void CreateCustom(const std::vector<HapticFeedbackType>& types, const std::vector<float>& intervals);
    static void StartHaptic(HapticFeedbackType type, float interval);
    static void StopHaptic();

    // One pulse (nothing while inactive).
    void feedback(HapticFeedbackType type);
    // Pulses while i < count for i = 0, 1, 2...: the first at once, then one every `interval` s.
    void repeat(HapticFeedbackType type, float count, float interval);
    // For each i: waits intervals[i] seconds, then a pulse of types[i]. Arrays of different lengths
    // are refused with an error and nothing changes.
    void createCustom(const std::vector<HapticFeedbackType>& types, const std::vector<float>& intervals);
    // feedback() by the type's number, for authored buttons (HapticFeedbackType values 0..8).
    void feedbackType(int type) { feedback(static_cast<HapticFeedbackType>(type)); }
    // Pulses endlessly, the first at once, until stopHaptic().
    void startHaptic(HapticFeedbackType type, float interval);
    void stopHaptic();
    // Whether the platform can vibrate (on Android: whether the device has a vibrator).
    [[nodiscard]] bool isSupport() const;
    // Reserved for platforms that must switch their haptics engine on and off; nothing here.
    void enable() {}
    void disable() {}

    [[nodiscard]] bool isActive() const noexcept { return _isActive; }
    void setIsActive(bool on) noexcept { _isActive = on; }
    [[nodiscard]] const engine::RoutineHandle& conditionalRepetableCoroutine() const noexcept {
        return _conditionalRepetableCoroutine;
    }

    // A player who turned haptics off keeps them off: the saved flag of the main state asset
    // (the store's `disableHaptic`) turns the switch off at start-up.
    void start() override;

    static void reflect(engine::TypeBuilder<HapticManager>& t);

private:
    engine::Routine repeatRoutine(HapticFeedbackType type, float count, float interval);
    engine::Routine customRoutine(std::vector<HapticFeedbackType> types, std::vector<float> intervals);
    engine::Routine pulseRoutine(HapticFeedbackType type, float interval);
};

}  // namespace Telvo
