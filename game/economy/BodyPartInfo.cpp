#include "game/economy/BodyPartInfo.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Prefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/WorldText.h"
#include "game/economy/PieceController.h"
#include "game/flow/LoadedValues.h"
#include "game/flow/SaveCoordinator.h"

#include <algorithm>

void BodyPartInfo::start() {
    // No key: a first installation, whose pieces start from their authored prices too.
    reset = engine::Prefs::hasKey(kLevelResetKey) ? engine::Prefs::getInt(kLevelResetKey) : 1;
    const std::string key = costKey();
    if (!engine::Prefs::hasKey(key) || reset == 1) {
        engine::Prefs::setInt(key, cost);
    } else {
        // A price is only ever paid down: never above the authored one, never below zero.
        // Not written back here: a scene that hands over to the saved level's scene starts too.
        cost = LoadedValues::clamp(engine::Prefs::getInt(key), 0, std::max(cost, 0), LoadedValues::prefsFile(), key);
    }
    // Once every piece of the level has taken its authored price, the prices stored from now on
    // are this level's: "Level_Reset" goes back to 0, so that a relaunch keeps what was paid. The
    // pieces all start in one frame; its end is after the last of them.
    if (reset == 1) startRoutine(endLevelReset());
}

engine::Routine BodyPartInfo::endLevelReset() {
    co_await engine::endOfFrame();
    if (!engine::Prefs::hasKey(kLevelResetKey) || engine::Prefs::getInt(kLevelResetKey) != 0) {
        engine::Prefs::setInt(kLevelResetKey, 0);
        SaveCoordinator::request();
    }
}

void BodyPartInfo::SynchronizeCosts() {
    engine::Prefs::setInt(costKey(), cost);
    // Pay points may be destroyed by what their texts trigger: walk a copy.
    const std::vector<engine::Ref<PieceController>> points = pieceControllers;
    // Once the piece is paid off, the second child of each pay point is hidden; points with fewer
    // than two children are skipped.
    if (cost <= 0)
        for (const auto& ref : points)
            if (PieceController* p = ref.get(); p && p->transform().childCount() > 1)
                p->transform().getChild(1)->sceneObject().setActive(false);
    for (const auto& ref : points) {
        PieceController* p = ref.get();
        if (!p) continue;
        p->pieceCost = cost;
        if (engine::WorldText* text = p->signText.get()) text->setText(std::to_string(cost));
    }
}

void BodyPartInfo::reflect(engine::TypeBuilder<BodyPartInfo>& t) {
    t.field("id", &BodyPartInfo::id)
        .field("areas", &BodyPartInfo::areas)
        .field("cost", &BodyPartInfo::cost)
        .field("pieceControllers", &BodyPartInfo::pieceControllers)
        .field("reset", &BodyPartInfo::reset);
}

ENGINE_TYPE(BodyPartInfo, engine::Component)
