/*
 * Finds the names that warnings give to saved data and forces loaded numbers into their allowed
 * range. Both clamp() overloads return a good value silently and otherwise log the replacement
 * they return.
 */
#include "game/flow/LoadedValues.h"

#include "engine/core/Log.h"
#include "engine/platform/PrefsStore.h"
#include "framework/persistence/BaseDatabase.h"

#include <cmath>

namespace LoadedValues {

std::string fileOf(const Telvo::BaseScriptableObject& asset) {
    if (const Telvo::BaseDatabase* db = Telvo::BaseDatabase::instance()) {
        const auto& list = db->saveData();
        // The asset is matched by address, not by name, and its position in the list is needed to
        // form the file name.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == &asset)
                return std::string(Telvo::BaseDatabase::kSaveFolderName) + "/" +
                       Telvo::BaseDatabase::fileNameOf(asset, i);
    }
    return asset.name();
}

std::string prefsFile() { return engine::PrefsStore::kFileName; }

std::int32_t clamp(std::int32_t value, std::int32_t lo, std::int32_t hi, std::string_view file,
                   std::string_view field) {
    // Reversed bounds collapse to lo: for bounds 5 and 3, a value of 7 becomes 5.
    if (hi < lo) hi = lo;
    if (value >= lo && value <= hi) return value;
    const std::int32_t kept = value < lo ? lo : hi;
    engine::Log::warningFormat("[LoadedValues::clamp] {0}: {1} = {2} is outside [{3}, {4}]; {5} is used", file, field,
                               value, lo, hi, kept);
    return kept;
}

float clamp(float value, float lo, float hi, std::string_view file, std::string_view field) {
    if (hi < lo) hi = lo;
    if (value >= lo && value <= hi) return value;
    // A NaN fails both comparisons above and so reaches this line, where it needs its own test
    // because `value < lo` is false for it too.
    const float kept = std::isnan(value) || value < lo ? lo : hi;
    engine::Log::warningFormat("[LoadedValues::clamp] {0}: {1} = {2} is outside [{3}, {4}]; {5} is used", file, field,
                               value, lo, hi, kept);
    return kept;
}

}  // namespace LoadedValues
