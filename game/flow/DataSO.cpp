/*
 * Registers the main state asset's type under the framework's data base.
 */
#include "game/flow/DataSO.h"

#include "engine/reflect/TypeRegistry.h"

ENGINE_TYPE(DataSO, Telvo::BaseDataSO)
