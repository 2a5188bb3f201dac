#pragma once
// The game's camera manager over CameraType. It listens for "ChangeCamera" while enabled; the
// game's own views come from the virtual cameras, so nothing in the game initialises it.

#include "framework/cameras/BaseCameraManager.h"
#include "game/cameras/CameraType.h"

class CameraManager : public Telvo::BaseCameraManager<CameraType> {
public:
    CameraManager();
    ~CameraManager() override;

    void start() override {}
};
