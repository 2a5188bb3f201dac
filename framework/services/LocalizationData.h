#pragma once
// The translation tables: a key table (identifier,localization key per line) and one file per
// language (identifier,translated text per line) named by its code: "de-DE", or "de" for a whole
// language. A row is split at its first comma; everything after it, carriage returns removed, is
// the value (values may hold further commas; there is no quoting). A later row with the same
// identifier replaces an earlier one.
//
// Authored as a data asset whose files are paths under the assets folder:
//   {"type": "LocalizationData", "fields": {"keys": {"path": "localization/keys.csv"},
//    "csvFiles": [{"path": "localization/de-DE.csv"}, {"path": "localization/ro.csv"}]}}

#include "engine/assets/Asset.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo {

using LocalizationDictionary = std::unordered_map<std::string, std::string>;

// A text file of the assets folder, read when its asset loads.
struct LocalizationFile {
    // Under the assets folder; empty for a table made in code.
    std::string path;
    // The language code the file stands for; the file name without its extension when not given.
    std::string name;
    std::string text;

    static void reflect(engine::TypeBuilder<LocalizationFile>& t);
};

class LocalizationData : public engine::Asset {
public:
    LocalizationFile keys;
    std::vector<LocalizationFile> csvFiles;

    // Reads the files' texts (a missing or unreadable file is logged and stays empty).
    void awake() override;

    [[nodiscard]] bool hasFile(const std::string& fileName) const { return getFile(fileName) != nullptr; }
    // The first translation file named `fileName`, or nullptr.
    [[nodiscard]] const LocalizationFile* getFile(const std::string& fileName) const;
    // The file for `languageCode`: the one named exactly so, else the last one named by its
    // language part ("pt" or "pt-PT" for "pt-BR"), else nullptr.
    [[nodiscard]] const LocalizationFile* readBestCSV(const std::string& languageCode) const;
    // Localization key -> translated text for the best file; empty with success false without one.
    [[nodiscard]] LocalizationDictionary loadDictionary(const std::string& languageCode, bool& success) const;

    // One table as identifier -> value; malformed rows are logged with their line and skipped.
    [[nodiscard]] static LocalizationDictionary loadCSV(const LocalizationFile& file);

    static void reflect(engine::TypeBuilder<LocalizationData>& t);
};

}  // namespace Telvo
