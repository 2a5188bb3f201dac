/*
 * Keeps the vehicle's gear records in step with their assets and with the scene objects they
 * affect. At start-up the records are clamped in the assets, given the scene's models and copied
 * into `gears`, after which the saved levels are applied to the blade, the stack and the speed. An
 * upgrade event then applies a single level on top of that, raises the level and copies the
 * records back for saving. The two paths must agree: what a purchase adds step by step is what the
 * next start has to rebuild from the level alone.
 */
#include "game/economy/PlayerGearController.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "framework/core/TelvoExtensions.h"
#include "framework/persistence/BaseDatabase.h"
#include "game/economy/GearData.h"
#include "game/flow/Events.h"
#include "game/flow/LoadedValues.h"
#include "game/flow/SaveCoordinator.h"
#include "game/harvest/StackController.h"
#include "game/player/ObjectRotator.h"
#include "game/player/PlayerController.h"

using UpgradeType = UpgradeUI::UpgradeType;

namespace {
// Null stands both for an index beyond the list and for an empty reference, so callers need just
// one test.
engine::SceneObject* model(const PlayerGears& g, size_t index) {
    return index < g.gear.size() ? g.gear[index].get() : nullptr;
}
}  // namespace

void PlayerGearController::awake() {
    bindModels();
    GetGearData();
}

void PlayerGearController::start() {
    // Again: the store may have loaded the assets after this component was created.
    GetGearData();
    // Must follow the loading and run once per start: the carriage and speed branches add to the
    // current values, so a second run would count the levels twice.
    applySavedLevels();
}

void PlayerGearController::onEnable() {
    Telvo::TelvoExtensions::addListener(*this, Events::UPGRADE_GEAR, &PlayerGearController::UpgradeGears);
}

void PlayerGearController::onDisable() {
    Telvo::TelvoExtensions::removeListener(*this, Events::UPGRADE_GEAR, &PlayerGearController::UpgradeGears);
}

// Puts the scene's models into the asset records. GetGearData copies whole records back over the
// entries, and without this step that copy would replace the models with whatever list the asset
// held.
void PlayerGearController::bindModels() {
    for (const auto& ref : gear_Datas)
        if (GearData* data = ref.get())
            for (const PlayerGears& entry : gears)
                if (entry.type == data->gears.type) data->gears.gear = entry.gear;
}

void PlayerGearController::validate(GearData& data) {
    // Checked on the asset itself: later reads find the clamped record and say nothing more.
    const std::string file = LoadedValues::fileOf(data);
    PlayerGears& g = data.gears;
    // The maximum is clamped first because it is the upper bound for the level below. A maximum of
    // 6 with a level of 9 gives level 6; a negative maximum becomes 0 and takes the level to 0
    // with it.
    g.maxUpgradeLevel = LoadedValues::clamp(g.maxUpgradeLevel, 0, LoadedValues::kMaxCount, file, "gears.maxUpgradeLevel");
    g.upgradeLevel = LoadedValues::clamp(g.upgradeLevel, 0, g.maxUpgradeLevel, file, "gears.upgradeLevel");
    g.increaseValue = LoadedValues::clamp(g.increaseValue, 0, LoadedValues::kMaxCount, file, "gears.increaseValue");
    g.increaseMultiplier =
        LoadedValues::clamp(g.increaseMultiplier, 0, LoadedValues::kMaxCount, file, "gears.increaseMultiplier");
}

void PlayerGearController::GetGearData() {
    for (const auto& ref : gear_Datas)
        if (GearData* data = ref.get()) validate(*data);
    bindModels();
    // An entry without an asset of its type keeps its authored values. If several assets share a
    // type, the last one wins.
    for (PlayerGears& entry : gears)
        for (const auto& ref : gear_Datas)
            if (const GearData* data = ref.get(); data && data->gears.type == entry.type) entry = data->gears;
}

// The whole record goes back, including the blade's last scale, which the next start needs to
// restore a widened blade.
void PlayerGearController::SaveGearData() {
    for (const PlayerGears& entry : gears)
        for (const auto& ref : gear_Datas)
            if (GearData* data = ref.get(); data && data->gears.type == entry.type) data->gears = entry;
    SaveCoordinator::request();
}

// The pointer leads into `gears` itself, so changes through it alter the live record, and it lasts
// only until that vector is resized.
PlayerGears* PlayerGearController::gearOf(UpgradeType type) {
    PlayerGears* found = nullptr;
    for (PlayerGears& g : gears)
        if (g.type == type) found = &g;
    return found;
}

void PlayerGearController::applySavedLevels() {
    for (PlayerGears& g : gears) {
        const std::int32_t level = g.upgradeLevel;
        switch (g.type) {
            case UpgradeType::blade: {
                // Levels 0 to 3 show the model of the same index; from level 4 on the index stays
                // at 3, the last model.
                const size_t shown = static_cast<size_t>(std::clamp(level, 0, kBladeModels - 1));
                for (size_t i = 0; i < g.gear.size(); ++i)
                    if (engine::SceneObject* m = g.gear[i].get()) m->setActive(i == shown);
                // Level 3 is the last model at its authored size, so a stored scale exists only
                // from level 4 on. Applying it earlier could set the model to the initial zero
                // scale.
                if (level >= kBladeModels)
                    if (engine::SceneObject* m = model(g, kBladeModels - 1)) m->transform().setLocalScale(g.lastScale);
                break;
            }
            case UpgradeType::carriage:
                // Adds all levels at once: with a capacity of 10, a gain of 5 and level 2 the
                // stack gets 20 places.
                if (engine::SceneObject* m = model(g, 0))
                    if (auto* stack = m->getComponent<StackController>())
                        stack->capacity = LoadedValues::add(stack->capacity, LoadedValues::mul(level, g.increaseValue));
                break;
            case UpgradeType::speed:
                if (auto* player = getComponent<PlayerController>()) {
                    player->frontSpeed += static_cast<float>(level * g.increaseValue);
                    player->currentSpeed = player->frontSpeed;
                }
                break;
        }
    }
}

void PlayerGearController::punch(engine::SceneObject& m, float strength) {
    engine::Tweens::doPunchScale(m.transform(), {strength, strength, strength}, kPunchSeconds, 2, 1.0f);
}

// `level` is the level before the purchase. From 0, 1 or 2 the next model replaces the current
// one; from 3 on the last model is widened instead.
void PlayerGearController::upgradeBlade(PlayerGears& blade, std::int32_t level) {
    if (level <= kBladeModels - 2) {
        engine::SceneObject* next = model(blade, static_cast<size_t>(level) + 1);
        if (engine::SceneObject* old = model(blade, static_cast<size_t>(level))) old->setActive(false);
        if (!next) return;
        next->setActive(true);
        // The new model spins as slowly as the vehicle's other parts do inside the building.
        if (next->transform().siblingIndex() <= kBladeModels - 2) {
            if (auto* r = next->getComponent<ObjectRotator>()) r->rotateSpeed /= kInsideSlowdown;
        } else {
            // From sibling index 3 on, the rotators are looked up on the model's first two
            // children rather than on the model itself.
            for (int c = 0; c < 2 && c < next->transform().childCount(); ++c)
                if (auto* r = next->transform().getChild(c)->getComponent<ObjectRotator>())
                    r->rotateSpeed /= kInsideSlowdown;
        }
        engine::Tweens::rewind(*next);
        punch(*next, 1.0f);
        return;
    }
    engine::SceneObject* last = model(blade, kBladeModels - 1);
    if (!last) return;
    // Rewound before the scale is read, so that a punch still playing does not end up in the
    // stored scale.
    engine::Tweens::rewind(*last);
    engine::Vector3 s = last->transform().localScale();
    // An addition, despite the field's name: with 1.2, a width of 1 becomes 2.2 and then 3.4. Y is
    // left alone.
    s.x += scaleMultiplier;
    s.z += scaleMultiplier;
    last->transform().setLocalScale(s);
    // Stores the computed scale before the new punch starts to move it; applySavedLevels sets
    // exactly this value.
    blade.lastScale = s;
    punch(*last, 1.0f);
}

void PlayerGearController::UpgradeGears(engine::Object*, Telvo::Event<UpgradeType>& e) {
    const UpgradeType kind = e.data();
    int found = -1;
    // The last entry of the kind wins, as in gearOf.
    for (size_t i = 0; i < gears.size(); ++i)
        if (gears[i].type == kind) found = static_cast<int>(i);
    if (found >= 0) {
        typeIndex = found;
        PlayerGears& g = gears[static_cast<size_t>(found)];
        if (g.upgradeLevel < g.maxUpgradeLevel) {
            bool applied = true;
            switch (kind) {
                case UpgradeType::blade:
                    upgradeBlade(g, g.upgradeLevel);
                    break;
                case UpgradeType::carriage:
                    if (engine::SceneObject* m = model(g, 0)) {
                        if (auto* stack = m->getComponent<StackController>()) {
                            // One level's gain only, since earlier levels are already in the
                            // capacity. Going from level 2 to 3 with a gain of 5 turns 20 into 25,
                            // the same as 10 + 3 * 5 at the next start.
                            stack->capacity = LoadedValues::add(stack->capacity, g.increaseValue);
                            // Comes after the capacity has grown, so the check sees the new limit.
                            stack->CheckCapacity();
                        }
                        engine::Tweens::rewind(*m);
                        punch(*m, 0.5f);
                    }
                    break;
                case UpgradeType::speed:
                    if (auto* player = getComponent<PlayerController>()) {
                        player->frontSpeed += static_cast<float>(g.increaseValue);
                        player->currentSpeed = player->frontSpeed;
                    }
                    if (engine::SceneObject* m = model(g, 0)) {
                        engine::Tweens::rewind(*m);
                        punch(*m, 0.5f);
                    }
                    break;
                default:
                    applied = false;
                    break;
            }
            // Raised only after the switch, because upgradeBlade works from the old level.
            if (applied) g.upgradeLevel += 1;
        }
    }
    // Runs for every event, also when the kind is already at its maximum and nothing has changed.
    SaveGearData();
}

void PlayerGearController::reflect(engine::TypeBuilder<PlayerGearController>& t) {
    t.field("gears", &PlayerGearController::gears)
        .field("gear_Datas", &PlayerGearController::gear_Datas)
        .field("scaleMultiplier", &PlayerGearController::scaleMultiplier)
        .field("typeIndex", &PlayerGearController::typeIndex);
}

ENGINE_TYPE(PlayerGearController, engine::Component)
