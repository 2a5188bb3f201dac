/*
 * Registers the marker component, which has no fields to reflect.
 */
#include "game/economy/RayPoint.h"

#include "engine/reflect/TypeRegistry.h"

ENGINE_TYPE(RayPoint, engine::Component)
