/*
 * Forwards a component's questions about its place in the scene to the owning object, and its
 * enable changes and routines to the runtime. The transform and tag calls need an owner, whereas
 * isActiveAndEnabled accepts having none and answers false. Enabling and stopping also work
 * without a runtime; starting a routine asks for the current one.
 */
#include "engine/core/Component.h"

#include "engine/core/RoutineScheduler.h"
#include "engine/core/Runtime.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

Transform& Component::transform() const noexcept { return owner_->transform(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::compareTag(std::string_view tag) const { return owner_->compareTag(tag); }

void Component::setEnabled(bool enabled) {
    if (!canBeDisabled() || enabled_ == enabled || isDestroyed()) return;
    // Stored before the runtime is told, so code it calls from there already reads the new value.
    enabled_ = enabled;
    if (Runtime* rt = Runtime::currentOrNull()) rt->componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const noexcept {
    return enabled_ && owner_ && owner_->activeInHierarchy() && !isDestroyed();
}

RoutineHandle Component::startRoutine(Routine routine) {
    // Once onDestroy has begun a start is refused, even if isDestroyed() still reads false.
    if (!owner_ || !owner_->activeInHierarchy() || isDestroyed() || destroying_) {
        Log::error(
            fmt::format("[Component::startRoutine] Routine couldn't be started because the scene object "
                        "'{0}' is inactive!",
                        owner_ ? owner_->name() : std::string("?")));
        return {};
    }
    return Runtime::current().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(const RoutineHandle& handle) {
    if (Runtime* rt = Runtime::currentOrNull()) rt->routines().stop(handle);
}

void Component::stopAllRoutines() {
    if (Runtime* rt = Runtime::currentOrNull()) rt->routines().stopAllOf(*this);
}

}  // namespace engine
