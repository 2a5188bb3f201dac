/*
 * Shows and hides the panel by switching its own scene object, and registers both methods by name.
 */
#include "game/ui/GamePanelBase.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/MethodRegistry.h"

void GamePanelBase::show() { sceneObject().setActive(true); }

void GamePanelBase::hide() { sceneObject().setActive(false); }

ENGINE_TYPE(GamePanelBase, engine::Component)
ENGINE_METHOD(GamePanelBase, show)
ENGINE_METHOD(GamePanelBase, hide)
