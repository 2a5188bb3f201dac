/*
 * Starts an endless tween of the arrow's local height when it awakes, driven by the three
 * reflected settings.
 */
#include "game/ui/UpgradeUIArrow.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"

// With the defaults, 10 units at 1 unit per second take 10 seconds up, then Yoyo runs the same way
// back down.
void UpgradeUIArrow::awake() {
    // Speed-based: animSpeed is local units per second, so the loop's period follows animDistance.
    engine::Tweens::doLocalMoveY(transform(), animDistance, animSpeed)
        .setRelative()
        .setSpeedBased()
        .setLoops(-1, engine::LoopType::Yoyo)
        .setEase(animEase);
}

void UpgradeUIArrow::reflect(engine::TypeBuilder<UpgradeUIArrow>& t) {
    t.field("animSpeed", &UpgradeUIArrow::animSpeed)
        .field("animDistance", &UpgradeUIArrow::animDistance)
        .field("animEase", &UpgradeUIArrow::animEase);
}

ENGINE_TYPE(UpgradeUIArrow, engine::Component)
