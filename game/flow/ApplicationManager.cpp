/*
 * Requests 60 frames per second whenever a scene containing this component starts.
 */
#include "game/flow/ApplicationManager.h"

#include "engine/core/Application.h"
#include "engine/reflect/TypeRegistry.h"

void ApplicationManager::start() { engine::Application::setTargetFrameRate(60); }

ENGINE_TYPE(ApplicationManager, engine::Component)
