/*
 * Upgrades saved JSON by running it through a chain of step components. initialize instantiates
 * the template and lists the steps above the saved version, migrate feeds the output of each step
 * into the next, and release destroys the instance. The listed steps live on that instance, so
 * migrate must run between the other two calls; with an empty list it returns its input unchanged.
 */
#include "framework/persistence/DBMigrationManager.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace Telvo {

// Padding to six characters guarantees three to cut: 20 becomes "200000" and gives 200.
std::int32_t bringThreeDigitsVersion(std::int32_t version) {
    std::string text = std::to_string(version);
    if (text.size() <= 5) text.append(6 - text.size(), '0');
    return static_cast<std::int32_t>(std::stol(text.substr(0, 3)));
}

void DBMigrationManager::initialize(std::int32_t currentDBVersion) {
    const std::int32_t major = bringThreeDigitsVersion(currentDBVersion);
    if (!_versionPrefab)
        throw std::logic_error(
            "[DBMigrationManager::initialize] _versionPrefab is not assigned: give the manager the template "
            "that "
            "carries the migration steps");
    // A run that was never released leaves its instance behind; it must not linger beside the new one.
    if (engine::SceneObject* old = _runtimeGeneratedVersionPrefab.get()) engine::destroyImmediate(old);
    // The old entries refer to components of the previous instance, so they must go before new
    // ones are appended.
    _versionMigrationList.clear();

    engine::SceneObject& instance = engine::instantiate(*_versionPrefab);
    _runtimeGeneratedVersionPrefab.reset(&instance);

    // Each version is kept beside its step, so sorting never calls versionNumber(), which may
    // throw.
    std::vector<std::pair<std::int32_t, BaseMigration*>> selected;
    for (BaseMigration* step : instance.getComponents<BaseMigration>()) {
        std::int32_t v = 0;
        try {
            v = step->versionNumber();
        } catch (const std::exception& e) {
            // A step that cannot tell its version is logged and left out; the others are still
            // selected.
            engine::Log::info(e.what());
            continue;
        }
        // Strictly greater: a saved 101005 gives 101, so step 101 is skipped and step 102 runs.
        if (v > major) selected.emplace_back(v, step);
    }
    // Stable, so steps with equal versions keep the order getComponents returned them in.
    std::stable_sort(selected.begin(), selected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [v, step] : selected) _versionMigrationList.emplace_back(step);
}

std::string DBMigrationManager::migrate(const std::string& json, std::string_view fileName) {
    engine::Log::infoFormat("[DBMigrationManager::migrate] Original Data: '{0}'", json);
    std::string text = json;
    for (const auto& ref : _versionMigrationList) {
        BaseMigration* step = ref.get();
        if (!step)
            throw std::runtime_error(
                "[DBMigrationManager::migrate] a selected migration step was destroyed during the run");
        text = step->migration(text, fileName);
        engine::Log::infoFormat(
            "[DBMigrationManager::migrate] Migrated to Version: '{0}' Filename: '{1}' Json: {2}",
            step->typeName(), fileName, text);
    }
    return text;
}

void DBMigrationManager::release() {
    engine::Log::info("[DBMigrationManager::release] Released.");
    _versionMigrationList.clear();
    if (engine::SceneObject* instance = _runtimeGeneratedVersionPrefab.get())
        engine::destroyImmediate(instance);
    _runtimeGeneratedVersionPrefab.reset();
}

void DBMigrationManager::reflect(engine::TypeBuilder<DBMigrationManager>& t) {
    t.field("_versionPrefab", &DBMigrationManager::_versionPrefab);
}

ENGINE_TYPE(DBMigrationManager, engine::Component)

}  // namespace Telvo
