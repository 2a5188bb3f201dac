/*
 * Gives haptic feedback through the bridge of the current platform, at once or on a timer. The
 * static entries forward to the singleton, and the timed calls start coroutines whose pulses all
 * come back to feedback(), where the switch, the debugger and the platform choice are applied.
 * Each kind of sequence has its own handle, so a repeat, a custom sequence and an endless pulse
 * can overlap.
 */
#include "framework/haptics/HapticManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/MethodRegistry.h"
#include "framework/haptics/HapticAndroidInterface.h"
#include "framework/haptics/HapticDebugger.h"
#include "framework/haptics/HapticIOSInterface.h"
#include "framework/persistence/BaseDataSO.h"
#include "framework/persistence/BaseDatabase.h"

#include <stdexcept>

namespace Telvo {

namespace {

bool onIOS() { return engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer; }

}  // namespace

void HapticManager::Feedback(HapticFeedbackType type) {
    if (HapticManager* m = instance()) m->feedback(type);
}

void HapticManager::Repeat(HapticFeedbackType type, float count, float interval) {
    if (HapticManager* m = instance()) m->repeat(type, count, interval);
}

void HapticManager::CreateCustom(const std::vector<HapticFeedbackType>& types, const std::vector<float>& intervals) {
    if (HapticManager* m = instance()) m->createCustom(types, intervals);
}

void HapticManager::StartHaptic(HapticFeedbackType type, float interval) {
    if (HapticManager* m = instance()) m->startHaptic(type, interval);
}

void HapticManager::StopHaptic() {
    if (HapticManager* m = instance()) m->stopHaptic();
}

void HapticManager::feedback(HapticFeedbackType type) {
    // Tested before the debugger is told, so the overlay shows no box for a silenced pulse.
    if (!_isActive) return;
    if (HapticDebugger* d = _debugger.get()) d->Feedback(type);
    // A machine that is neither (the desktop) has no vibration motor: only the debugger sees it.
    if (engine::AndroidBridge::isAndroid())
        HapticAndroidInterface::orvaneHapticFeedeback(static_cast<int>(type));
    else if (onIOS())
        HapticIOSInterface::orvaneHapticFeedeback(static_cast<int>(type));
}

void HapticManager::repeat(HapticFeedbackType type, float count, float interval) {
    // The old routine must be stopped before its handle is overwritten, or nothing here could stop
    // it any more.
    stopRoutine(_repeatCoroutine);
    _repeatCoroutine = startRoutine(repeatRoutine(type, count, interval));
}

void HapticManager::createCustom(const std::vector<HapticFeedbackType>& types, const std::vector<float>& intervals) {
    // customRoutine() reads both lists with one index, so the lengths must agree. Throwing before
    // stopRoutine() lets a custom sequence already running continue.
    if (types.size() != intervals.size())
        throw std::invalid_argument("[HapticManageR::createCustom] type and interval list length is not equal!");
    stopRoutine(_customCoroutine);
    _customCoroutine = startRoutine(customRoutine(types, intervals));
}

void HapticManager::startHaptic(HapticFeedbackType type, float interval) {
    stopRoutine(_conditionalRepetableCoroutine);
    _conditionalRepetableCoroutine = startRoutine(pulseRoutine(type, interval));
}

void HapticManager::stopHaptic() {
    stopRoutine(_conditionalRepetableCoroutine);
    // Clears the handle so that conditionalRepetableCoroutine() does not go on returning the
    // stopped routine's.
    _conditionalRepetableCoroutine = {};
}

void HapticManager::start() {
    BaseDatabase* db = BaseDatabase::instance();
    if (!db) return;
    try {
        // Works in one direction: a saved flag of false leaves the switch as authored instead of
        // turning it on.
        if (db->getDatabaseSO().disableHaptic) _isActive = false;
    } catch (const std::logic_error& e) {
        // A store without its main asset has said so already; the switch keeps its authored value.
        engine::Log::warning(std::string("[HapticManager::start] the saved haptics setting is not known: ") + e.what());
    }
}

bool HapticManager::isSupport() const {
    if (engine::AndroidBridge::isAndroid()) return HapticAndroidInterface::orvaneHapticIsSupport();
    if (onIOS()) return HapticIOSInterface::orvaneHapticIsSupport();
    return false;
}

engine::Routine HapticManager::repeatRoutine(HapticFeedbackType type, float count, float interval) {
    // The count is a float, so a fraction rounds up: 2.5 gives pulses for i = 0, 1 and 2, while
    // zero or less gives none. The last pulse is also followed by a wait, so the routine ends one
    // interval after it.
    for (int i = 0; static_cast<float>(i) < count; ++i) {
        feedback(type);
        co_await engine::seconds(interval);
    }
}

// Takes the lists by value because the routine outlives the createCustom() call; references could
// dangle after the first wait. Delays add up: intervals of 0.5 and 0.2 pulse at 0.5 s and 0.7 s.
engine::Routine HapticManager::customRoutine(std::vector<HapticFeedbackType> types, std::vector<float> intervals) {
    for (std::size_t i = 0; i < types.size(); ++i) {
        co_await engine::seconds(intervals[i]);
        feedback(types[i]);
    }
}

engine::Routine HapticManager::pulseRoutine(HapticFeedbackType type, float interval) {
    // The loop has no exit of its own; the wait hands control back to the engine on each round,
    // and stopping the handle ends it.
    for (;;) {
        feedback(type);
        co_await engine::seconds(interval);
    }
}

void HapticManager::reflect(engine::TypeBuilder<HapticManager>& t) {
    // The routine handles are left out because they describe running work, not settings.
    t.field("_isActive", &HapticManager::_isActive).field("_debugger", &HapticManager::_debugger);
}

ENGINE_TYPE(HapticManager, engine::Component)
ENGINE_METHOD(HapticManager, feedbackType)
ENGINE_METHOD(HapticManager, stopHaptic)

}  // namespace Telvo
