#pragma once
// Shakes a transform while this component is enabled: a quick side-to-side roll about its own
// forward axis (the full stack's shake under "FULL"). The target's rotation is put back when the
// component is disabled.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
class Transform;
}  // namespace engine

class Wobble : public engine::Component {
public:
    engine::Ref<engine::Transform> target;  // empty: this object's own transform
    float degrees = 5.0f;                   // the roll's amplitude
    float speed = 30.0f;                    // radians per second of the swing

    void onEnable() override;
    void onDisable() override;
    void update() override;

    static void reflect(engine::TypeBuilder<Wobble>& t);

private:
    engine::Transform* shaken() const;
    engine::Transform* shaking_ = nullptr;  // valid while enabled, checked against `target`
    engine::Quaternion rest_{1, 0, 0, 0};
    float phase_ = 0;
};
