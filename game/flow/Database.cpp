#include "game/flow/Database.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/persistence/SaveFileFormat.h"
#include "game/flow/SaveCoordinator.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

void Database::awake() {
    BaseDatabase::awake();
    (void)engine::Runtime::current().module<SaveCoordinator>();
}

// A phone may end a backgrounded app without another frame.
void Database::onApplicationPause(bool paused) {
    if (paused) SaveCoordinator::commitNow();
}

DataSO& Database::getDatabaseSO() {
    DataSO* main = saveData().empty() ? nullptr : dynamic_cast<DataSO*>(saveData().front().get());
    if (!main) throw std::logic_error("[Database::getDatabaseSO] DataSO could not be found!");
    return *main;
}

std::int32_t Database::getDBVersion() { return getDatabaseSO().version; }

void Database::setDBVersion(std::int32_t version) { getDatabaseSO().version = version; }

namespace {
// Faults of the stream name the file already; those of the text get it added.
void applyFile(DataSO& asset, const std::filesystem::path& path) {
    const std::string text = Telvo::SaveFileFormat::readFile(path);
    try {
        // A field that does not fit is left out; the version is still found.
        (void)asset.applyTextKeepingGoodFields(text);
    } catch (const std::exception& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
}
}  // namespace

std::int32_t Database::getPreviousVersionNumber() {
    DataSO fresh;  // unsaved, all fields zero or false
    const std::filesystem::path path = saveFolder() + "DataSO_0.sdata";
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        try {
            if (std::filesystem::file_size(path) == 0)
                engine::Log::info("[Database::getPreviousVersionNumber] file.Length = 0 ");
            else
                applyFile(fresh, path);
        } catch (const std::exception& e) {
            engine::Log::info(std::string("[Database::getPreviousVersionNumber] Error: ") + e.what());
        }
    }
    return static_cast<std::int32_t>(std::as_const(fresh)["version"].asInt());
}

ENGINE_TYPE(Database, Telvo::BaseDatabase)
