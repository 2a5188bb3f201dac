/*
 * Puts an enabled Environment on the current RenderWorld's list and takes it off when disabled;
 * current() reads the front of that list, and reflect() binds the settings to their names in
 * files.
 */
#include "engine/render/Environment.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Environment::Environment() = default;
Environment::~Environment() = default;

// Looks the world up with find(), so no world and an empty list both give nullptr.
const Environment* Environment::current() {
    const RenderWorld* w = RenderWorld::find();
    return w && !w->environments().empty() ? w->environments().front() : nullptr;
}

void Environment::onEnable() { RenderWorld::current().add(this); }

void Environment::onDisable() {
    // find() can give null, and then there is no list to leave.
    if (RenderWorld* w = RenderWorld::find()) w->remove(this);
}

void Environment::reflect(TypeBuilder<Environment>& t) {
    t.field("skyColor", &Environment::skyColor)
        .field("horizonColor", &Environment::horizonColor)
        .field("groundColor", &Environment::groundColor)
        .field("ambientColor", &Environment::ambientColor)
        .field("fog", &Environment::fog)
        .field("fogColor", &Environment::fogColor)
        .field("fogStartDistance", &Environment::fogStartDistance)
        .field("fogEndDistance", &Environment::fogEndDistance)
        .field("shadowDistance", &Environment::shadowDistance);
}

ENGINE_TYPE(Environment, Component)

}  // namespace engine
