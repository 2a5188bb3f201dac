#pragma once
// One building's progress record; BuildManager matches saved records to sites by buildingID.

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
}

struct BuildingInfo {
    std::int32_t buildingID = 0;           // identity of the building within the level
    std::int32_t buildingCost = 0;         // blocks needed in all
    std::int32_t buildingCurrentCost = 0;  // blocks still needed
    float buildingAplha = 0;               // progress 0..1: (cost - current) / cost

    static void reflect(engine::TypeBuilder<BuildingInfo>& t);
};
