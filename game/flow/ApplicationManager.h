#pragma once
// A small per-scene component that sets the target frame rate when its scene starts.

#include "engine/core/Component.h"

class ApplicationManager : public engine::Component {
public:
    void start() override;
};
