/*
 * Gives static access to the TimeState of the current Runtime; it is fetched anew on each use, so
 * nothing is cached here and a current runtime is needed.
 */
#include "engine/core/Time.h"

#include "engine/core/Runtime.h"

#include <algorithm>

namespace engine {
namespace {
TimeState& ts() { return Runtime::current().timeState(); }
}  // namespace

// Inside a fixed step this is the step length, 0.02 by default, whatever the frame took.
float Time::deltaTime() { return ts().inFixedStep ? ts().fixedDeltaTime : ts().deltaTime; }
float Time::unscaledDeltaTime() { return ts().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return ts().fixedDeltaTime; }
// The floor keeps the step above zero: setting 0 stores 0.0001.
void Time::setFixedDeltaTime(float s) { ts().fixedDeltaTime = std::max(0.0001f, s); }
// Narrowed from a double: in a long run a float can no longer tell small steps apart, so use
// timeAsDouble() for fine differences.
float Time::time() { return static_cast<float>(ts().inFixedStep ? ts().fixedTime : ts().time); }
double Time::timeAsDouble() { return ts().inFixedStep ? ts().fixedTime : ts().time; }
float Time::unscaledTime() { return static_cast<float>(ts().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(ts().fixedTime); }
float Time::timeScale() { return ts().timeScale; }
void Time::setTimeScale(float scale) { ts().timeScale = std::max(0.0f, scale); }
long long Time::frameCount() { return ts().frameCount; }
float Time::realtimeSinceStartup() { return static_cast<float>(ts().realtime); }
double Time::realtimeSinceStartupAsDouble() { return ts().realtime; }
float Time::maximumDeltaTime() { return ts().maximumDeltaTime; }
void Time::setMaximumDeltaTime(float s) { ts().maximumDeltaTime = std::max(0.0001f, s); }
int Time::maximumFixedStepsPerFrame() { return ts().maximumFixedStepsPerFrame; }
void Time::setMaximumFixedStepsPerFrame(int steps) { ts().maximumFixedStepsPerFrame = std::max(1, steps); }
bool Time::inFixedTimeStep() { return ts().inFixedStep; }

}  // namespace engine
