/*
 * Turns its object about one local axis at a steady rate. start() reduces the flags to a signed
 * axis, and update() applies it each frame.
 */
#include "game/player/ObjectRotator.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

void ObjectRotator::start() {
    if (x_Dir)
        rotateDir = {1, 0, 0};
    else if (y_Dir)
        rotateDir = {0, 1, 0};
    else if (z_Dir)
        rotateDir = {0, 0, 1};
    // With isClockwise left false, x_Dir alone gives (-1, 0, 0).
    if (!isClockwise) rotateDir = -rotateDir;
}

void ObjectRotator::update() {
    if (rotateDir == engine::Vector3(0)) return;
    // Scaled by frame time: at 10 degrees per second, a 0.02 second frame turns 0.2 degrees.
    transform().rotate(rotateDir, rotateSpeed * engine::Time::deltaTime(), engine::Space::Self);
}

void ObjectRotator::reflect(engine::TypeBuilder<ObjectRotator>& t) {
    t.field("rotateSpeed", &ObjectRotator::rotateSpeed)
        .field("x_Dir", &ObjectRotator::x_Dir)
        .field("y_Dir", &ObjectRotator::y_Dir)
        .field("z_Dir", &ObjectRotator::z_Dir)
        .field("isClockwise", &ObjectRotator::isClockwise)
        .field("rotateDir", &ObjectRotator::rotateDir);
}

ENGINE_TYPE(ObjectRotator, engine::Component)
