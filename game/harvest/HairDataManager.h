#pragma once
// Keeps the saved list of standing tufts (HairData) in step with the level: the first start saves
// every tuft present, later starts remove the tufts that are not in the list, and the tufts of
// one-shot pieces sold at a shop leave the list in the same commit as the coins of the sale (see
// SaveCoordinator: a run of sales is batched there).

#include "engine/core/Ref.h"
#include "framework/core/BaseSingleton.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
}

class HairData;

class HairDataManager : public Telvo::BaseSingleton<HairDataManager> {
public:
    engine::Ref<HairData> hairData;
    // Scratch flag of the load: the tuft being looked up was found in the list.
    bool inList = false;

    // Loads the list (removing the tufts that are gone) or, at the first start, saves it.
    void initialize();
    // Rebuilds the list from the tufts on active objects and saves.
    void SaveHairData();
    // Drops one tuft id from the list and asks for a save (committed at the end of the frame, or
    // batched with the frames after it while sales go on).
    void RemoveHair(std::int32_t id);

    static void reflect(engine::TypeBuilder<HairDataManager>& t);

private:
    void save();
    [[nodiscard]] bool haveData(const char* method) const;
};
