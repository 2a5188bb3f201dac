#pragma once
// A virtual camera: a candidate view for the camera brain on the main camera. Each frame, after
// lateUpdate, an enabled virtual camera places itself at its follow target (plus an offset) and
// turns toward its look-at target; the brain shows the enabled virtual camera of highest priority
// (ties: the one most recently enabled or raised) and blends to it when it changes.
//
//   vcam.follow = player.transform();  vcam.followOffset = {0, 12, -9};
//   vcam.setPriority(20);   // takes the view, blending over the brain's default blend time

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/vcam/CameraPose.h"

#include <cstdint>

namespace engine {

template <class T>
class TypeBuilder;
class Transform;

class VirtualCamera : public Component {
public:
    VirtualCamera();
    ~VirtualCamera() override;

    [[nodiscard]] int priority() const noexcept { return priority_; }
    // Raising the priority of an enabled camera also makes it the newest among its equals.
    void setPriority(int priority);

    // Placed at follow's world position + followOffset each frame (none: the camera stays put).
    Ref<Transform> follow;
    Vector3 followOffset{0, 0, 0};
    // The offset turns with the follow target instead of being in world axes.
    bool offsetInTargetSpace = false;
    // Turned toward this each frame (none: the camera keeps its own rotation), at lookAt's world
    // position + lookAtOffset (world axes).
    Ref<Transform> lookAt;
    Vector3 lookAtOffset{0, 0, 0};
    // Vertical field of view in degrees that the brain gives the real camera.
    float fieldOfView = 60.0f;

    // The camera's pose now: its transform's world placement and its field of view.
    [[nodiscard]] CameraPose pose() const;
    // Shown, or being blended to, by a camera brain.
    [[nodiscard]] bool isLive() const;
    // Moves the camera after its targets (the virtual-camera system calls this every frame).
    void updatePlacement();

    // Order among equal priorities: larger is more recent.
    [[nodiscard]] std::uint64_t activationStamp() const noexcept { return stamp_; }

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<VirtualCamera>& t);

private:
    int priority_ = 10;
    std::uint64_t stamp_ = 0;
    bool registered_ = false;
};

}  // namespace engine
