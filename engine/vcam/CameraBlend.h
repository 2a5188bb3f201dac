#pragma once
// How the camera brain moves from one virtual camera to the next: over `time` seconds along
// `curve`. A time of 0 or less cuts at once.

#include "engine/tween/Ease.h"

namespace engine {

template <class T>
class TypeBuilder;

struct CameraBlend {
    Ease curve = Ease::InOutSine;
    float time = 2.0f;  // seconds

    static void reflect(TypeBuilder<CameraBlend>& t);
};

}  // namespace engine
