/*
 * Registers the empty marker class as a component type.
 */
#include "game/player/NonWalkableArea.h"

#include "engine/reflect/TypeRegistry.h"

ENGINE_TYPE(NonWalkableArea, engine::Component)
