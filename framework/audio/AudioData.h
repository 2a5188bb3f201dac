#pragma once
// One row of a sound-effect table: an enumeration value and the sound asset it plays.

#include "engine/core/Ref.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/audio/BasicAudioSO.h"

namespace Telvo {

template <class TType>
struct AudioData {
    TType soundFX{};
    engine::Ref<BasicAudioSO> audio;

    static void reflect(engine::TypeBuilder<AudioData>& t) {
        t.field("soundFX", &AudioData::soundFX).field("audio", &AudioData::audio);
    }
};

}  // namespace Telvo
