/*
 * Keeps a map piece's remaining price in step between this component, the saved preferences and
 * the pay points. start settles whether the authored or the saved price applies; SynchronizeCosts
 * then pushes the current cost out to storage and signs.
 */
#include "game/economy/BodyPartInfo.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Prefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/WorldText.h"
#include "game/economy/PieceController.h"

void BodyPartInfo::start() {
    if (engine::Prefs::hasKey(kLevelResetKey)) {
        reset = engine::Prefs::getInt(kLevelResetKey);
    } else {
        // A missing key counts as a first launch: this piece uses its authored price, and the
        // stored 0 makes later starts use saved prices.
        reset = 1;
        engine::Prefs::setInt(kLevelResetKey, 0);
    }
    const std::string key = costKey();
    // With 50 authored and 20 saved, cost becomes 20, or stays 50 and overwrites the saved value
    // when reset is 1.
    if (!engine::Prefs::hasKey(key) || reset == 1)
        engine::Prefs::setInt(key, cost);
    else
        cost = engine::Prefs::getInt(key);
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
