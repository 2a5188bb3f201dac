#pragma once
// Names the framework itself gives to things. Each event name's text equals its constant's name.

namespace Telvo {

struct TelvoConstants {
    struct Events {
        // Payload: bool, the new sound state.
        static constexpr const char* SETTINGS_SOUND_STATE_CHANED = "SETTINGS_SOUND_STATE_CHANED";
        // Payload: the job scene.
        static constexpr const char* ON_JOB_SCENE_CHANGE = "ON_JOB_SCENE_CHANGE";
    };
};

}  // namespace Telvo
