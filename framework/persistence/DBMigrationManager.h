#pragma once
// Runs the save-data migration steps. The steps are BaseMigration components on one authored
// template; a run instantiates it, keeps the steps newer than the saved data version in version
// order, passes every save file's text through them and destroys the instance again:
//
//   manager.initialize(savedVersion);
//   for each file: text = manager.migrate(text, className);
//   manager.release();

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "framework/core/BaseSingleton.h"
#include "framework/persistence/BaseMigration.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

// The three-digit major form of a data version: its decimal text, padded on the right with "0"
// to six characters when it has at most five, read from its first three characters
// (1 -> 100, 12345 -> 123, 101005 -> 101, 1234567 -> 123).
[[nodiscard]] std::int32_t bringThreeDigitsVersion(std::int32_t version);

class DBMigrationManager : public BaseSingleton<DBMigrationManager> {
public:
    // Selects the steps of the template whose version is greater than the major form of
    // `currentDBVersion` (the saved version), ordered by version. Throws std::logic_error when
    // no template is assigned.
    void initialize(std::int32_t currentDBVersion);
    // Passes `json` through the selected steps in order and returns the result. An exception of
    // a step ends the chain and propagates.
    [[nodiscard]] std::string migrate(const std::string& json, std::string_view fileName);
    // Forgets the steps and destroys the template instance.
    void release();

    [[nodiscard]] const engine::Ref<engine::SceneObject>& versionPrefab() const noexcept {
        return _versionPrefab;
    }
    void setVersionPrefab(engine::SceneObject* prefab) { _versionPrefab.reset(prefab); }
    // The steps selected for the current run, in the order they run.
    [[nodiscard]] const std::vector<engine::Ref<BaseMigration>>& versionMigrationList() const noexcept {
        return _versionMigrationList;
    }
    // The template instance of the current run; empty outside a run.
    [[nodiscard]] engine::SceneObject* runtimeGeneratedVersionPrefab() const noexcept {
        return _runtimeGeneratedVersionPrefab.get();
    }

    static void reflect(engine::TypeBuilder<DBMigrationManager>& t);

private:
    engine::Ref<engine::SceneObject> _versionPrefab;
    std::vector<engine::Ref<BaseMigration>> _versionMigrationList;
    engine::Ref<engine::SceneObject> _runtimeGeneratedVersionPrefab;
};

}  // namespace Telvo
