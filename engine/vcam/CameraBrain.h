#pragma once
// The camera brain: placed on the real (main) camera's object, it shows the live virtual camera
// by writing its pose into this object's transform and its field of view into the Camera
// component here (if any). When the live camera changes it blends position, rotation and field
// of view from the pose on screen to the new camera over `defaultBlend` (read when the blend
// starts); a change during a blend starts a new blend from the pose on screen at that moment.
// Runs every frame after lateUpdate, in scaled time unless ignoreTimeScale.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/vcam/CameraBlend.h"
#include "engine/vcam/CameraPose.h"

namespace engine {

template <class T>
class TypeBuilder;
class VirtualCamera;

class CameraBrain : public Component {
public:
    CameraBrain();
    ~CameraBrain() override;

    // The blend used for every change of live camera; may be changed at any time (a running blend
    // keeps the values it started with).
    CameraBlend defaultBlend;
    bool ignoreTimeScale = false;

    // The camera shown, or being blended to; nullptr while no virtual camera is enabled.
    [[nodiscard]] VirtualCamera* activeVirtualCamera() const { return live_.get(); }
    [[nodiscard]] bool isBlending() const noexcept { return blending_; }
    // Seconds into the running blend, and its length (0 when not blending).
    [[nodiscard]] float blendElapsed() const noexcept { return blending_ ? elapsed_ : 0.0f; }
    [[nodiscard]] float blendDuration() const noexcept { return blending_ ? duration_ : 0.0f; }
    // The pose written last.
    [[nodiscard]] const CameraPose& currentPose() const noexcept { return pose_; }

    // One step of the blender (the virtual-camera system calls this every frame).
    void step(float deltaTime);

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<CameraBrain>& t);

private:
    void apply(const CameraPose& pose);

    Ref<VirtualCamera> live_;
    Ref<VirtualCamera> from_;  // blending away from this camera; empty: from fromPose_
    CameraPose fromPose_;      // from_'s last pose, or the pose on screen when a blend was cut short
    CameraPose pose_;
    bool hasPose_ = false;  // something has been shown since enabling
    bool blending_ = false;
    float elapsed_ = 0;
    float duration_ = 0;
    Ease curve_;
};

}  // namespace engine
