#pragma once
// The persistent progress of a level's buildings (written whenever the store saves).

#include "framework/persistence/BaseScriptableObject.h"
#include "game/economy/BuildingInfo.h"

#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

class BuildingData : public Telvo::BaseScriptableObject {
public:
    std::vector<BuildingInfo> buildingInfos;

    static void reflect(engine::TypeBuilder<BuildingData>& t);
};
