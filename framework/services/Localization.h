#pragma once
// Texts by key in the device's language. init() asks the device for its language and country,
// picks the best translation file of the tables (see LocalizationData) and loads them; from then
// on localized(key) answers the translation, or the key itself when there is none. Before init,
// and after an init that found no file, every lookup answers its key. State is per runtime.
//
//   Telvo::Localization::init(*Resources::load<Telvo::LocalizationData>("localization/LocalizationData"));
//   title->setText(Telvo::Localization::localized("menu_title"));

#include "framework/services/LocalizationData.h"

#include <string>
#include <vector>

namespace Telvo {

class Localization {
public:
    static void init(LocalizationData& localizationData);
    [[nodiscard]] static std::string localized(const std::string& key);
    // The code chosen at init: "de-DE".
    [[nodiscard]] static std::string countryCode();
    [[nodiscard]] static bool isLocalizationAvailable();
    // Reserved for switching language at run time; nothing here.
    static void updateLanguage() {}
    // The language codes a tester may pose as.
    [[nodiscard]] static const std::vector<std::string>& debugLanguages();
};

}  // namespace Telvo
