/*
 * Collects reset functions in a module of the current runtime and runs them when that module is
 * destroyed.
 */
#include "framework/core/SingletonLifetime.h"

#include <algorithm>

namespace Telvo {

SingletonLifetime::~SingletonLifetime() {
    for (ResetFn reset : resets_) reset();
}

void SingletonLifetime::resetAtRuntimeEnd(ResetFn reset) {
    engine::Runtime* rt = engine::Runtime::currentOrNull();
    if (!rt || !reset) return;
    auto& resets = rt->module<SingletonLifetime>().resets_;
    // Repeated requests keep one entry.
    if (std::find(resets.begin(), resets.end(), reset) == resets.end()) resets.push_back(reset);
}

}  // namespace Telvo
