/*
 * Advances a made-up loading ratio by random steps: isReady() gates the timing,
 * getFakePercentage() moves the ratio, and both depend on how far _currentRatio has come.
 */
#include "framework/scenes/FakeLoading.h"

#include "engine/core/Time.h"
#include "engine/platform/Random.h"
#include "engine/reflect/TypeRegistry.h"

namespace Telvo {

bool FakeLoading::isReady() {
    const float now = engine::Time::time();
    if (now < _lastTime + _waitForSec) return false;
    _lastTime = now;
    // Chosen from the ratio before the caller's next step: at 0.8 the next call may pass at once,
    // at 0.85 it waits at least 0.016 s.
    _waitForSec = _currentRatio <= 0.8f ? 0.0f : engine::CosmeticRandom::range(0.016f, 0.05f);
    return true;
}

float FakeLoading::randomStep() const {
    return _currentRatio <= 0.5f ? engine::CosmeticRandom::range(0.1f, 0.15f) : engine::CosmeticRandom::range(0.01f, 0.03f);
}

float FakeLoading::getFakePercentage() {
    _currentRatio += randomStep();
    return _currentRatio;
}

void FakeLoading::reflect(engine::TypeBuilder<FakeLoading>& t) {
    t.field("_currentRatio", &FakeLoading::_currentRatio)
        .field("_lastTime", &FakeLoading::_lastTime)
        .field("_waitForSec", &FakeLoading::_waitForSec);
}

ENGINE_STRUCT(FakeLoading)

}  // namespace Telvo
