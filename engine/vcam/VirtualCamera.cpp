/*
 * Ranks an enabled virtual camera among its equals, registers it with the VirtualCameraSystem and
 * moves it after its targets. onEnable takes a stamp and registers; until onDisable, the system
 * calls updatePlacement each frame before the brains pick. setPriority renews the stamp only while
 * registered_ is set.
 */
#include "engine/vcam/VirtualCamera.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/vcam/VirtualCameraSystem.h"

namespace engine {

VirtualCamera::VirtualCamera() = default;
VirtualCamera::~VirtualCamera() = default;

void VirtualCamera::setPriority(int priority) {
    const bool raised = priority > priority_;
    priority_ = priority;
    // With A at priority 10 (stamp 1) and B at 20 (stamp 2), raising A to 20 gives it stamp 3, so
    // A wins the tie. A disabled camera needs no stamp here, as onEnable takes one.
    if (raised && registered_)
        if (Runtime* rt = Runtime::currentOrNull()) stamp_ = rt->module<VirtualCameraSystem>().nextStamp();
}

CameraPose VirtualCamera::pose() const {
    const Transform& t = transform();
    return {t.position(), t.rotation(), fieldOfView};
}

bool VirtualCamera::isLive() const {
    Runtime* rt = Runtime::currentOrNull();
    const VirtualCameraSystem* s = rt ? rt->findModule<VirtualCameraSystem>() : nullptr;
    return s && s->isLive(*this);
}

void VirtualCamera::updatePlacement() {
    Transform& self = transform();
    if (Transform* target = follow.get()) {
        const Vector3 offset = offsetInTargetSpace ? target->rotation() * followOffset : followOffset;
        self.setPosition(target->position() + offset);
    }
    if (Transform* target = lookAt.get()) {
        // Measured after the follow step, so the direction starts from this frame's position.
        const Vector3 toTarget = target->position() + lookAtOffset - self.position();
        // Within 1e-6 units of the target there is no usable direction, so the old rotation stays.
        if (math::sqrMagnitude(toTarget) > 1e-12f) self.setRotation(math::lookRotation(toTarget, math::kUp));
    }
}

void VirtualCamera::onEnable() {
    VirtualCameraSystem& s = Runtime::current().module<VirtualCameraSystem>();
    stamp_ = s.nextStamp();
    registered_ = true;
    s.add(*this);
    // Placed at once, so pose() is already right before the system's next pass.
    updatePlacement();
}

void VirtualCamera::onDisable() {
    registered_ = false;
    if (Runtime* rt = Runtime::currentOrNull())
        if (VirtualCameraSystem* s = rt->findModule<VirtualCameraSystem>()) s->remove(*this);
}

void VirtualCamera::reflect(TypeBuilder<VirtualCamera>& t) {
    // Goes through setPriority, so a reflected write follows the stamp rule too.
    t.property<int>(
         "priority", [](const VirtualCamera& c) { return c.priority(); },
         [](VirtualCamera& c, const int& p) { c.setPriority(p); })
        .field("follow", &VirtualCamera::follow)
        .field("followOffset", &VirtualCamera::followOffset)
        .field("offsetInTargetSpace", &VirtualCamera::offsetInTargetSpace)
        .field("lookAt", &VirtualCamera::lookAt)
        .field("lookAtOffset", &VirtualCamera::lookAtOffset)
        .field("fieldOfView", &VirtualCamera::fieldOfView);
}
ENGINE_TYPE(VirtualCamera, Component)

}  // namespace engine
