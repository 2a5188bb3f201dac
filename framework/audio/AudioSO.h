#pragma once
// A sound asset the audio manager plays: authored as a data asset, shared by every player, and
// remembering the source it last played on.

#include "engine/assets/Asset.h"
#include "engine/audio/AudioSource.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

class AudioSO : public engine::Asset {
public:
    // Plays on `source` through the audio manager.
    virtual void play(engine::AudioSource* source) = 0;
    virtual void stop() = 0;
    // Restarts the clip orders and the pitch steps.
    virtual void resetIndexes() = 0;
    [[nodiscard]] virtual float pitch() = 0;
    virtual void setPitch(float value) = 0;
    [[nodiscard]] virtual int requiredCountForBatch() const = 0;
    [[nodiscard]] virtual bool isLooped() const = 0;
    [[nodiscard]] virtual engine::AudioSource* source() const = 0;
    virtual void setSource(engine::AudioSource* source) = 0;

    static void reflect(engine::TypeBuilder<AudioSO>& t);
};

}  // namespace Telvo
