/*
 * Registers the name and both dimensions of a phone screen size with the reflection system as a
 * struct.
 */
#include "framework/services/PhoneResolution.h"

#include "engine/reflect/TypeRegistry.h"

namespace Telvo {

void PhoneResolution::reflect(engine::TypeBuilder<PhoneResolution>& t) {
    t.field("name", &PhoneResolution::name)
        .field("width", &PhoneResolution::width)
        .field("height", &PhoneResolution::height);
}

ENGINE_STRUCT(PhoneResolution)

}  // namespace Telvo
