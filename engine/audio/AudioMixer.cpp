/*
 * Turns authored group definitions into a tree of live groups, and lets code find groups by path
 * or set their volumes by parameter name. awake builds through the same two calls that code uses,
 * addGroup and exposeVolume, so their ownership checks hold either way. groups_ owns the groups,
 * while exposed_ and the parent links are plain pointers to them.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

namespace engine {

AudioMixer::AudioMixer() = default;
AudioMixer::~AudioMixer() = default;

// Rebuilds from nothing, so group pointers obtained before another awake are left dangling.
void AudioMixer::awake() {
    groups_.clear();
    exposed_.clear();
    for (const GroupInfo& info : groups) {
        AudioMixerGroup* parent = nullptr;
        if (!info.parent.empty()) {
            // The search covers the groups built so far and runs on after a hit, so among groups
            // sharing a name the latest one defined before this entry becomes the parent.
            for (auto& g : groups_)
                if (g->name() == info.parent) parent = g.get();
            if (!parent) {
                Log::error(
                    fmt::format("[AudioMixer::awake] {0}: group '{1}' names the parent '{2}', which is "
                                "not defined before it; it becomes a top group",
                                assetPath(), info.name, info.parent));
            }
        }
        AudioMixerGroup& g = addGroup(info.name, parent);
        g.setVolumeDb(info.volume);
        if (!info.exposedVolume.empty()) exposeVolume(g, info.exposedVolume);
    }
}

AudioMixerGroup& AudioMixer::addGroup(std::string name, AudioMixerGroup* parent) {
    // A group's path and gain walk its parent pointers, and a parent owned by another mixer could
    // be destroyed first.
    if (parent && &parent->audioMixer() != this)
        throw std::invalid_argument("[AudioMixer::addGroup] the parent group belongs to another mixer");
    groups_.push_back(std::make_unique<AudioMixerGroup>(*this, parent, std::move(name)));
    return *groups_.back();
}

void AudioMixer::exposeVolume(AudioMixerGroup& group, std::string name) {
    if (&group.audioMixer() != this)
        throw std::invalid_argument("[AudioMixer::exposeVolume] the group belongs to another mixer");
    // Reusing a name redirects the parameter to the new group; a second entry would never be
    // reached, because lookups stop at the first match.
    for (Exposed& e : exposed_)
        if (e.name == name) {
            e.group = &group;
            return;
        }
    exposed_.push_back({std::move(name), &group});
}

std::vector<AudioMixerGroup*> AudioMixer::findMatchingGroups(std::string_view subPath) const {
    std::vector<AudioMixerGroup*> out;
    for (auto& g : groups_) {
        const std::string p = g->path();
        // For "Master", the path "Master/SFX" passes because its character 6 is a slash, while
        // "MasterBus" fails. The size test keeps that index inside the path.
        if (subPath.empty() || p == subPath ||
            (p.size() > subPath.size() && p.compare(0, subPath.size(), subPath) == 0 &&
             p[subPath.size()] == '/'))
            out.push_back(g.get());
    }
    return out;
}

bool AudioMixer::setFloat(std::string_view name, float valueDb) {
    for (Exposed& e : exposed_)
        if (e.name == name) {
            // The group clamps the value: setting 30 stores 20, and getFloat then reports 20.
            e.group->setVolumeDb(valueDb);
            return true;
        }
    return false;
}

// When the name is unknown, valueDb keeps what the caller put in it.
bool AudioMixer::getFloat(std::string_view name, float& valueDb) const {
    for (const Exposed& e : exposed_)
        if (e.name == name) {
            valueDb = e.group->volumeDb();
            return true;
        }
    return false;
}

void AudioMixer::GroupInfo::reflect(TypeBuilder<GroupInfo>& t) {
    t.field("name", &GroupInfo::name)
        .field("parent", &GroupInfo::parent)
        .field("volume", &GroupInfo::volume)
        .field("exposedVolume", &GroupInfo::exposedVolume);
}

void AudioMixer::reflect(TypeBuilder<AudioMixer>& t) { t.field("groups", &AudioMixer::groups); }

ENGINE_STRUCT(AudioMixer::GroupInfo)
ENGINE_TYPE(AudioMixer, Asset)

}  // namespace engine
