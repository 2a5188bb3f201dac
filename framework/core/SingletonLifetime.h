#pragma once
// Ties the class-level state of the singleton bases to the runtime that set it. A runtime is one
// run of the application: when it ends, every singleton type that registered here forgets its
// quit flag, so a later runtime in the same process (tests, tools) starts from a clean slate.

#include "engine/core/Runtime.h"

#include <vector>

namespace Telvo {

class SingletonLifetime final : public engine::RuntimeModule {
public:
    using ResetFn = void (*)();

    SingletonLifetime() = default;
    SingletonLifetime(const SingletonLifetime&) = delete;
    SingletonLifetime& operator=(const SingletonLifetime&) = delete;
    // Runs every reset function once, when the runtime that owns this module is destroyed.
    ~SingletonLifetime() override;

    // Asks for `reset` to run when the current runtime ends. Nothing happens without a runtime.
    static void resetAtRuntimeEnd(ResetFn reset);

private:
    std::vector<ResetFn> resets_;
};

}  // namespace Telvo
