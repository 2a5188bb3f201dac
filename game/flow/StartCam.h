#pragma once
// The level's opening camera. initialize() raises the virtual camera on this object to 13 so the
// start view wins, sets the main camera's blend to 3 s, drops the priority to 9 after one real
// second (the play view, 10..12, then takes over with a 3 s sweep) and broadcasts START_GAME with
// this component as payload once the blend time has passed in game time. The main camera opens on
// this view: the frame a level's scene loads on is drawn before the camera brain's first step.

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
class CameraBrain;
class VirtualCamera;
}  // namespace engine

class StartCam : public engine::Component {
public:
    static constexpr int kStartPriority = 13;
    static constexpr int kPlayPriority = 9;
    static constexpr float kBlendSeconds = 3.0f;
    static constexpr float kHoldRealSeconds = 1.0f;

    // Puts the main camera at this object's view (position, rotation, field of view).
    void awake() override;

    // Once per level start (GameManager's start step). Without a virtual camera on this object
    // the view is left alone, but START_GAME still comes, so the level can be played.
    void initialize();

    // The brain on the main camera (the object tagged "MainCamera"), else the first one found.
    [[nodiscard]] static engine::CameraBrain* mainBrain();
    // The virtual camera on this object.
    [[nodiscard]] engine::VirtualCamera* virtualCamera() const;

    static void reflect(engine::TypeBuilder<StartCam>& t);
};
