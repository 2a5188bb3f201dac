#pragma once
// Keeps the saved list of standing tufts (HairData) in step with the level: the first start saves
// every tuft present, later starts remove the tufts that are not in the list, and the tufts of
// one-shot pieces sold at a shop leave the list with one save about 2 s after the last sale.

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
    // Time left before a pending save.
    float saveTimer = 1.0f;
    // A delayed save is pending.
    bool saveStarted = false;

    static constexpr float kRemoveSaveDelay = 2.0f;

    // Loads the list (removing the tufts that are gone) or, at the first start, saves it.
    void initialize();
    // Rebuilds the list from the tufts on active objects and saves.
    void SaveHairData();
    // Drops one tuft id from the list; saves kRemoveSaveDelay seconds after the last call.
    void RemoveHair(std::int32_t id);

    // A delayed save ends with the object; the next RemoveHair starts a new one.
    void onDisable() override { saveStarted = false; }

    static void reflect(engine::TypeBuilder<HairDataManager>& t);

private:
    engine::Routine delayedSave();
    void save();
    [[nodiscard]] bool haveData(const char* method) const;
};
