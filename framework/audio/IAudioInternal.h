#pragma once
// The face of a sound asset that the audio manager drives: set up a source from the asset and
// start it, stop the asset's current source, or start a batch play.

namespace engine {
class AudioSource;
}

namespace Telvo {

class IAudioInternal {
public:
    virtual ~IAudioInternal() = default;
    virtual void playInternal(engine::AudioSource* source) = 0;
    virtual void stopInternal() = 0;
    virtual void playBatchInternal(engine::AudioSource* source) = 0;
};

}  // namespace Telvo
