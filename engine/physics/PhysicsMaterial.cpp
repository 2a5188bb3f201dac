/*
 * Registers the friction and bounciness of a surface with the reflection system under their field
 * names.
 */
#include "engine/physics/PhysicsMaterial.h"

#include "engine/reflect/TypeRegistry.h"

namespace engine {

void PhysicsMaterial::reflect(TypeBuilder<PhysicsMaterial>& t) {
    t.field("friction", &PhysicsMaterial::friction).field("bounciness", &PhysicsMaterial::bounciness);
}

ENGINE_STRUCT(PhysicsMaterial)

}  // namespace engine
