#pragma once
// An audio mixer: a tree of groups that sources are routed into, and exposed parameters (named
// group volumes in decibels) that code sets at run time. Authored as a data asset:
//
//   {"type": "AudioMixer", "fields": {"groups": [
//       {"name": "Master", "parent": "", "volume": 0, "exposedVolume": "MasterVolume"},
//       {"name": "SFX", "parent": "Master", "volume": -3, "exposedVolume": ""}]}}
//
// or built in code with addGroup and exposeVolume.

#include "engine/assets/Asset.h"
#include "engine/audio/AudioMixerGroup.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

class AudioMixer : public Asset {
public:
    struct GroupInfo {
        std::string name;
        std::string parent;         // the parent group's name; empty for a top group
        float volume = 0;           // decibels
        std::string exposedVolume;  // the parameter name of this group's volume; empty: none

        static void reflect(TypeBuilder<GroupInfo>& t);
    };
    // Authored definitions, parents before children; turned into groups when the asset awakes.
    std::vector<GroupInfo> groups;

    AudioMixer();
    ~AudioMixer() override;

    void awake() override;

    // A new group under `parent` (nullptr: a top group). Valid as long as the mixer.
    AudioMixerGroup& addGroup(std::string name, AudioMixerGroup* parent = nullptr);
    // Makes `group`'s volume settable as the parameter `name`.
    void exposeVolume(AudioMixerGroup& group, std::string name);

    // Groups whose path is `subPath` or lies below it ("Master" matches "Master" and
    // "Master/SFX"), in creation order; an empty text matches every group.
    [[nodiscard]] std::vector<AudioMixerGroup*> findMatchingGroups(std::string_view subPath) const;
    [[nodiscard]] const std::vector<std::unique_ptr<AudioMixerGroup>>& allGroups() const noexcept {
        return groups_;
    }

    // Exposed parameters, in decibels. False when no parameter has that name.
    bool setFloat(std::string_view name, float valueDb);
    bool getFloat(std::string_view name, float& valueDb) const;

    static void reflect(TypeBuilder<AudioMixer>& t);

private:
    struct Exposed {
        std::string name;
        AudioMixerGroup* group;
    };
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<Exposed> exposed_;
};

}  // namespace engine
