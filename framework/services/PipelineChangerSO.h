#pragma once
// Where the rendering-pipeline assets live, for build tools.

#include "framework/persistence/BaseScriptableObject.h"

#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

class PipelineChangerSO : public BaseScriptableObject {
public:
    std::string pathPipelineAssets = "Assets/ResourceFolder/RenderingPipeline";

    static void reflect(engine::TypeBuilder<PipelineChangerSO>& t);
};

}  // namespace Telvo
