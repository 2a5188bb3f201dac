/*
 * Registers the abstract sound asset type, which reflects no fields itself.
 */
#include "framework/audio/AudioSO.h"

#include "engine/reflect/TypeRegistry.h"

namespace Telvo {

void AudioSO::reflect(engine::TypeBuilder<AudioSO>&) {}

ENGINE_TYPE(AudioSO, engine::Asset)

}  // namespace Telvo
