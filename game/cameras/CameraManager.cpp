/*
 * Defines the manager's constructor and destructor and registers its type.
 */
#include "game/cameras/CameraManager.h"

#include "engine/reflect/TypeRegistry.h"

CameraManager::CameraManager() = default;
CameraManager::~CameraManager() = default;

ENGINE_TYPE(CameraManager, engine::Component)
