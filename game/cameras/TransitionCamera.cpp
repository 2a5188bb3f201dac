/*
 * Registers the type of the rig used for blends, with the fields its base class reflects.
 */
#include "game/cameras/TransitionCamera.h"

#include "engine/reflect/TypeRegistry.h"

TransitionCamera::TransitionCamera() = default;
TransitionCamera::~TransitionCamera() = default;

void TransitionCamera::reflect(engine::TypeBuilder<TransitionCamera>& t) { reflectFields(t); }

ENGINE_TYPE(TransitionCamera, engine::Component)
