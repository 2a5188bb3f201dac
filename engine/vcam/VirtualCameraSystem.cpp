/*
 * Cameras and brains enter and leave these lists from their own onEnable and onDisable. Each late
 * update drops empty references, places the cameras and then steps the brains, which call back
 * into liveCamera. That scans the list on every call, so a changed priority counts at the next
 * step without any notification.
 */
#include "engine/vcam/VirtualCameraSystem.h"

#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"

#include <algorithm>

namespace engine {

namespace {

// remove_if moves the references still set to the front in their order, and erase cuts off the
// rest.
template <class T>
void prune(std::vector<Ref<T>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return !r; }), list.end());
}

}  // namespace

void VirtualCameraSystem::add(VirtualCamera& camera) {
    // A camera already listed is not added twice, so it is placed once per update.
    for (const auto& c : cameras_)
        if (c.get() == &camera) return;
    cameras_.emplace_back(&camera);
}

void VirtualCameraSystem::remove(VirtualCamera& camera) {
    // Empty references found on the way are dropped too.
    std::erase_if(cameras_, [&](const Ref<VirtualCamera>& c) { return !c || c.get() == &camera; });
}

void VirtualCameraSystem::add(CameraBrain& brain) {
    for (const auto& b : brains_)
        if (b.get() == &brain) return;
    brains_.emplace_back(&brain);
}

void VirtualCameraSystem::remove(CameraBrain& brain) {
    std::erase_if(brains_, [&](const Ref<CameraBrain>& b) { return !b || b.get() == &brain; });
}

VirtualCamera* VirtualCameraSystem::liveCamera() const {
    VirtualCamera* best = nullptr;
    for (const auto& ref : cameras_) {
        VirtualCamera* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        // With priority and stamp pairs (10, 3), (10, 5) and (5, 9), the second wins: stamps
        // matter only between equal priorities.
        if (!best || c->priority() > best->priority() ||
            (c->priority() == best->priority() && c->activationStamp() > best->activationStamp()))
            best = c;
    }
    return best;
}

bool VirtualCameraSystem::isLive(const VirtualCamera& camera) const {
    for (const auto& b : brains_)
        if (b && b->activeVirtualCamera() == &camera) return true;
    return false;
}

void VirtualCameraSystem::onLateUpdate() {
    prune(cameras_);
    prune(brains_);
    // Cameras first, so that every brain blends between placements of this frame. Copies: a
    // transform change may in principle run code that enables or disables cameras.
    const std::vector<Ref<VirtualCamera>> cameras = cameras_;
    // An earlier placement may have disabled or destroyed a camera still in the copy, so each one
    // is checked again just before use.
    for (const auto& ref : cameras)
        if (VirtualCamera* c = ref.get(); c && c->isActiveAndEnabled()) c->updatePlacement();
    const TimeState& time = Runtime::current().timeState();
    const std::vector<Ref<CameraBrain>> brains = brains_;
    for (const auto& ref : brains)
        if (CameraBrain* b = ref.get(); b && b->isActiveAndEnabled())
            b->step(b->ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime);
}

}  // namespace engine
