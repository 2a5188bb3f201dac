/*
 * Registers the pipeline asset path with the reflection system, on a type derived from
 * BaseScriptableObject.
 */
#include "framework/services/PipelineChangerSO.h"

#include "engine/reflect/TypeRegistry.h"

namespace Telvo {

void PipelineChangerSO::reflect(engine::TypeBuilder<PipelineChangerSO>& t) {
    t.field("pathPipelineAssets", &PipelineChangerSO::pathPipelineAssets);
}

ENGINE_TYPE(PipelineChangerSO, BaseScriptableObject)

}  // namespace Telvo
