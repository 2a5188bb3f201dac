#pragma once
// A camera rig of the game: the rig that carries the camera manager's blends. Its role, target and
// offsets are set in the scene.

#include "framework/cameras/BaseCamera.h"
#include "game/cameras/CameraType.h"

class TransitionCamera : public Telvo::BaseCamera<CameraType> {
public:
    TransitionCamera();
    ~TransitionCamera() override;

    static void reflect(engine::TypeBuilder<TransitionCamera>& t);
};
