#pragma once
// The preference store: small integer, float and text values by key that survive launches
// (coin balance, prices, markers). Static entry points over the current runtime's PrefsStore;
// see PrefsStore.h for when values reach the file.

#include <string>
#include <string_view>

namespace engine {

class Prefs {
public:
    [[nodiscard]] static bool hasKey(std::string_view key);
    // A missing key, or one holding another kind of value, reads as the default.
    [[nodiscard]] static int getInt(std::string_view key, int defaultValue = 0);
    static void setInt(std::string_view key, int value);
    [[nodiscard]] static float getFloat(std::string_view key, float defaultValue = 0.0f);
    // Throws std::invalid_argument for a NaN or an infinity.
    static void setFloat(std::string_view key, float value);
    [[nodiscard]] static std::string getString(std::string_view key, const std::string& defaultValue = {});
    // Throws std::invalid_argument for text that is not valid UTF-8.
    static void setString(std::string_view key, std::string_view value);
    static void deleteKey(std::string_view key);
    static void deleteAll();
    // Writes pending changes to the file now.
    static void save();
};

}  // namespace engine
