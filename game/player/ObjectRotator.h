#pragma once
// Keeps a part of a model turning (wheels, blades, machinery) about one of its local axes.
// Other components switch it on and off or change `rotateSpeed` while it runs.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
}

class ObjectRotator : public engine::Component {
public:
    // Degrees per second.
    float rotateSpeed = 10.0f;
    // The axis, chosen at start: X wins over Y, Y over Z; with none set the part stands still.
    bool x_Dir = false;
    bool y_Dir = false;
    bool z_Dir = false;
    // False turns the other way round the chosen axis.
    bool isClockwise = false;
    // The axis in use (local space), derived at start.
    engine::Vector3 rotateDir{0};

    void start() override;
    void update() override;

    static void reflect(engine::TypeBuilder<ObjectRotator>& t);
};
