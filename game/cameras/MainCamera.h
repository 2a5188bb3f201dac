#pragma once
// A camera rig of the game: the rig of the main view. Its role, target and
// offsets are set in the scene.

#include "framework/cameras/BaseCamera.h"
#include "game/cameras/CameraType.h"

class MainCamera : public Telvo::BaseCamera<CameraType> {
public:
    MainCamera();
    ~MainCamera() override;

    static void reflect(engine::TypeBuilder<MainCamera>& t);
};
