/*
 * Registers the fieldless state asset's type under the scriptable-object base.
 */
#include "game/flow/GameStateSO.h"

#include "engine/reflect/TypeRegistry.h"

ENGINE_TYPE(GameStateSO, Telvo::BaseScriptableObject)
