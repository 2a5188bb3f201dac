#pragma once
// Turns its object about the vertical axis, each frame, so that it faces the main camera (signs
// and world-space labels that should always be readable).

#include "engine/core/Component.h"

class LookCamera : public engine::Component {
public:
    LookCamera();
    ~LookCamera() override;

    void update() override;
};
