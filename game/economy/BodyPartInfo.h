#pragma once
// One piece of the level's map: its identity, its remaining price and the pay points that open
// it. The remaining price is kept under "Body_Part_Cost<id>" so that a partial payment survives a
// relaunch, unless "Level_Reset" asks for the authored prices (a new level, a retry, a first
// installation); once the level's pieces have taken them, "Level_Reset" is set back to 0.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class SceneObject;
}  // namespace engine

class PieceController;

class BodyPartInfo : public engine::Component {
public:
    static constexpr const char* kCostKeyPrefix = "Body_Part_Cost";
    static constexpr const char* kLevelResetKey = "Level_Reset";

    std::int32_t id = 0;                                   // identity within the level
    std::vector<engine::Ref<engine::SceneObject>> areas;   // trigger areas, each with a TriggerAreaPlaceInfo
    std::int32_t cost = 0;                                 // remaining price; authored: the full price
    std::vector<engine::Ref<PieceController>> pieceControllers;  // filled by the pay points at start-up
    std::int32_t reset = 0;                                // 1: authored price, 0: stored price

    void start() override;

    // Stores the price and shows it on every pay point of the piece.
    void SynchronizeCosts();

    [[nodiscard]] std::string costKey() const { return kCostKeyPrefix + std::to_string(id); }

    static void reflect(engine::TypeBuilder<BodyPartInfo>& t);

private:
    engine::Routine endLevelReset();
};
