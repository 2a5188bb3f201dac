/*
 * Reads the translation files, picks the one that fits a language code and joins it with the key
 * table. awake() loads the raw texts; loadDictionary() later calls readBestCSV(), parses both
 * tables with loadCSV() and matches their rows by identifier. Parsing happens on each
 * loadDictionary() call, so it sees the texts as they are then.
 */
#include "framework/services/LocalizationData.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/FileSystem.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

#include <filesystem>

namespace Telvo {

namespace {

void readFile(LocalizationFile& f) {
    // A table made in code has no path; its name and text are kept.
    if (f.path.empty()) return;
    // "localization/de-DE.csv" gives the name "de-DE". This comes before the path check, so a file
    // that fails to load can still be picked by its language.
    if (f.name.empty()) f.name = std::filesystem::path(f.path).stem().string();
    const std::string rel = engine::AssetDatabase::normalise(f.path);
    if (rel.empty()) {
        engine::Log::error(fmt::format(
            "[LocalizationData::awake] '{0}' is not a path inside the assets folder; the table stays empty", f.path));
        return;
    }
    try {
        f.text = engine::FileSystem::readText(engine::Runtime::current().options().assetsDir / rel);
    } catch (const std::exception& e) {
        engine::Log::error(fmt::format("[LocalizationData::awake] {0}; the table stays empty", e.what()));
    }
}

// "de-DE" gives "de". Without a hyphen find() returns npos and the whole code is kept.
std::string languagePart(const std::string& code) { return code.substr(0, code.find('-')); }

}  // namespace

void LocalizationData::awake() {
    readFile(keys);
    for (LocalizationFile& f : csvFiles) readFile(f);
}

const LocalizationFile* LocalizationData::getFile(const std::string& fileName) const {
    for (const LocalizationFile& f : csvFiles)
        if (f.name == fileName) return &f;
    return nullptr;
}

const LocalizationFile* LocalizationData::readBestCSV(const std::string& languageCode) const {
    const std::string language = languagePart(languageCode);
    const LocalizationFile* best = nullptr;
    for (const LocalizationFile& f : csvFiles) {
        if (f.name == languageCode) return &f;
        // The search goes on after a language match, since an exact name may follow. For "pt-BR"
        // with "pt-PT" then "pt" in the list, "pt" is chosen.
        if (languagePart(f.name) == language) best = &f;
    }
    return best;
}

// The row "12,menu_title" in keys and "12,Start" in the language file give menu_title -> "Start".
// Identifiers absent from the language file are left out, so Localization::localized() answers the
// key for them.
LocalizationDictionary LocalizationData::loadDictionary(const std::string& languageCode, bool& success) const {
    success = false;
    const LocalizationFile* file = readBestCSV(languageCode);
    if (!file) return {};
    const LocalizationDictionary table = loadCSV(keys);
    const LocalizationDictionary texts = loadCSV(*file);
    LocalizationDictionary out;
    for (const auto& [id, key] : table)
        if (auto it = texts.find(id); it != texts.end()) out[key] = it->second;
    // Says that a file was found, not that it held any texts.
    success = true;
    return out;
}

LocalizationDictionary LocalizationData::loadCSV(const LocalizationFile& file) {
    LocalizationDictionary out;
    std::size_t start = 0;
    int line = 0;
    const std::string& text = file.text;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string row = text.substr(start, end - start);
        ++line;
        const std::size_t comma = row.find(',');
        // A comma at position 0 means an empty identifier, which is rejected like a missing comma.
        // An empty value, as in "5,", is accepted.
        if (comma == std::string::npos || comma == 0) {
            engine::Log::info("[Localization::loadCSV] Possible Load CSV ERROR, each row must contain 2 values");
            engine::Log::info(fmt::format("[Localization::loadCSV] {0} line {1}: \"{2}\"",
                                          file.name.empty() ? file.path : file.name, line, row));
        } else {
            std::string value = row.substr(comma + 1);
            std::erase(value, '\r');
            out[row.substr(0, comma)] = std::move(value);
        }
        // For the last row end equals the text size, so start moves past it and the loop ends.
        start = end + 1;
    }
    return out;
}

void LocalizationFile::reflect(engine::TypeBuilder<LocalizationFile>& t) {
    // The text member is not reflected; awake() fills it from the path.
    t.field("path", &LocalizationFile::path).field("name", &LocalizationFile::name);
}

ENGINE_STRUCT(LocalizationFile)

void LocalizationData::reflect(engine::TypeBuilder<LocalizationData>& t) {
    t.field("keys", &LocalizationData::keys).field("csvFiles", &LocalizationData::csvFiles);
}

ENGINE_TYPE(LocalizationData, engine::Asset)

}  // namespace Telvo
