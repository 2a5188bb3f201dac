// Registration of the core engine types that scene files name.
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

ENGINE_TYPE(Object, void)
ENGINE_TYPE(Component, Object)
ENGINE_TYPE(Transform, Component)
ENGINE_TYPE(SceneObject, Object)

}  // namespace engine
