#pragma once
// Poses the runtime as a given Android phone from a scene: demo and test scenes that show what a
// phone would be asked to do (vibrations, locale lookups) put one in the scene. Its creation
// step configures the simulated device, before other components start.

#include "engine/core/Component.h"

#include <string>

namespace engine {

template <class T>
class TypeBuilder;

class SimulatedDevice : public Component {
public:
    bool isAndroid = true;
    int apiLevel = 33;
    // "en_US", "de-DE", "ro".
    std::string locale = "en_US";
    bool hasVibrator = true;

    void awake() override;

    static void reflect(TypeBuilder<SimulatedDevice>& t);
};

}  // namespace engine
