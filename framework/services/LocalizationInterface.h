#pragma once
// The device's language and country. On Android through the Java bridge (java.util.Locale's
// default); elsewhere from the process locale (LC_ALL, LC_MESSAGES, then LANG: "de_DE.UTF-8" is
// de and DE; the C locale reads as en with no country).

#include <string>

namespace Telvo {

class LocalizationInterface {
public:
    [[nodiscard]] static std::string orvaneCountryCode();
    [[nodiscard]] static std::string orvaneLanguageCode();
    // Language and country joined by "-": "de-DE" ("ro-" for a locale without a country).
    [[nodiscard]] static std::string orvaneLanguageCountryCode();

private:
    [[nodiscard]] static std::string _orvaneCountryCode();
    [[nodiscard]] static std::string _orvaneLanguageCode();
    [[nodiscard]] static std::string _orvaneLanguageCountryCode();
    // "getLanguage" or "getCountry" of the device's default locale.
    [[nodiscard]] static std::string _getCode(const std::string& codeName);
};

}  // namespace Telvo
