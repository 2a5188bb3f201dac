/*
 * Both functions fetch the same module from the current runtime, so the count belongs to that
 * runtime alone.
 */
#include "engine/platform/Handheld.h"

#include "engine/core/Runtime.h"

namespace engine {
namespace {
struct HandheldState : RuntimeModule {
    int vibrations = 0;
};
HandheldState& state() { return Runtime::current().module<HandheldState>(); }
}  // namespace

void Handheld::vibrate() { ++state().vibrations; }
int Handheld::vibrationCount() { return state().vibrations; }

}  // namespace engine
