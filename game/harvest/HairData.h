#pragma once
// The saved list of hair tufts still standing: the instance ids of their scene objects (stable
// from launch to launch, as scene files give them), written by HairDataManager.

#include "framework/persistence/BaseScriptableObject.h"

#include <cstdint>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

class HairData : public Telvo::BaseScriptableObject {
public:
    std::vector<std::int32_t> currentHairs;
    // No list has been saved yet.
    bool hairsLoadFirstTime = true;

    void reset() override;

    static void reflect(engine::TypeBuilder<HairData>& t);
};
