/*
 * Registers the main view's rig type with the fields its base class reflects.
 */
#include "game/cameras/MainCamera.h"

#include "engine/reflect/TypeRegistry.h"

MainCamera::MainCamera() = default;
MainCamera::~MainCamera() = default;

void MainCamera::reflect(engine::TypeBuilder<MainCamera>& t) { reflectFields(t); }

ENGINE_TYPE(MainCamera, engine::Component)
