/*
 * Swings a transform about its local z axis by a sine of accumulated time, measured from the
 * rotation saved on enabling, which disabling writes back.
 */
#include "game/ui/Wobble.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

#include <cmath>

engine::Transform* Wobble::shaken() const {
    engine::Transform* t = target.get();
    return t ? t : &const_cast<Wobble*>(this)->transform();
}

void Wobble::onEnable() {
    shaking_ = shaken();
    if (shaking_) rest_ = shaking_->localRotation();
    phase_ = 0;
}

void Wobble::onDisable() {
    // A target destroyed meanwhile reads as empty: nothing to put back then.
    if (shaking_ && (shaking_ == &transform() || target.get() == shaking_)) shaking_->setLocalRotation(rest_);
    shaking_ = nullptr;
}

void Wobble::update() {
    // The raw pointer is compared with target before use, as its object may be gone; changing
    // target while enabled also stops the swing.
    if (!shaking_ || (shaking_ != &transform() && target.get() != shaking_)) return;
    phase_ += speed * engine::Time::deltaTime();
    // Starts from rest_, not the current rotation, so rolls do not add up.
    shaking_->setLocalRotation(rest_ * engine::math::euler(0, 0, degrees * std::sin(phase_)));
}

void Wobble::reflect(engine::TypeBuilder<Wobble>& t) {
    t.field("target", &Wobble::target).field("degrees", &Wobble::degrees).field("speed", &Wobble::speed);
}

ENGINE_TYPE(Wobble, engine::Component)
