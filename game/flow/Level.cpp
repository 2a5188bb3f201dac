/*
 * Registers the level marker as a component without reflected fields.
 */
#include "game/flow/Level.h"

#include "engine/reflect/TypeRegistry.h"

void Level::reflect(engine::TypeBuilder<Level>&) {}

ENGINE_TYPE(Level, engine::Component)
