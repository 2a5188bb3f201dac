/*
 * Registers the blend's curve and time by name, so that reflection can reach them.
 */
#include "engine/vcam/CameraBlend.h"

#include "engine/reflect/TypeRegistry.h"

namespace engine {

void CameraBlend::reflect(TypeBuilder<CameraBlend>& t) {
    t.field("curve", &CameraBlend::curve).field("time", &CameraBlend::time);
}
ENGINE_STRUCT(CameraBlend)

}  // namespace engine
