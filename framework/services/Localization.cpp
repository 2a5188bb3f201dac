/*
 * Keeps the loaded translations in a module of the current runtime and answers lookups from it.
 * init() fills the module from a LocalizationData; the lookups go through find() and fall back to
 * the key, an empty code or false while there is no module. Calling init() again replaces the
 * code, the dictionary and the availability flag.
 */
#include "framework/services/Localization.h"

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "framework/services/LocalizationInterface.h"

#include <clocale>

namespace Telvo {

namespace {

struct LocalizationState final : engine::RuntimeModule {
    engine::Ref<LocalizationData> _localizationData;
    std::string _cultureInfo;
    std::string _languageCountryCode;
    LocalizationDictionary _languageDict;
    bool _isLocalizationAvailable = false;
};

// Returns null without a runtime or module, so callers must check the result.
LocalizationState* find() {
    engine::Runtime* rt = engine::Runtime::currentOrNull();
    return rt ? rt->findModule<LocalizationState>() : nullptr;
}

}  // namespace

void Localization::init(LocalizationData& localizationData) {
    LocalizationState& s = engine::Runtime::current().module<LocalizationState>();
    s._localizationData = &localizationData;
    // A null second argument only queries the locale and does not change it. The result is stored
    // but plays no part in choosing the language.
    const char* culture = std::setlocale(LC_MESSAGES, nullptr);
    s._cultureInfo = culture ? culture : "";
    s._languageCountryCode = LocalizationInterface::orvaneLanguageCountryCode();
    engine::Log::info("[Localization::languageCountryCode] Code: " + s._languageCountryCode);
    // The flag is passed by reference and is set by the same call that returns the dictionary.
    s._languageDict = localizationData.loadDictionary(s._languageCountryCode, s._isLocalizationAvailable);
}

std::string Localization::localized(const std::string& key) {
    const LocalizationState* s = find();
    if (!s || !s->_isLocalizationAvailable) return key;
    auto it = s->_languageDict.find(key);
    return it == s->_languageDict.end() ? key : it->second;
}

// Answers the device's code even when another file serves it: a "pt-BR" device reading "pt-PT"
// texts still gets "pt-BR".
std::string Localization::countryCode() {
    const LocalizationState* s = find();
    return s ? s->_languageCountryCode : std::string();
}

bool Localization::isLocalizationAvailable() {
    const LocalizationState* s = find();
    return s && s->_isLocalizationAvailable;
}

// The list is built once on the first call, so the returned reference stays valid between calls.
const std::vector<std::string>& Localization::debugLanguages() {
    static const std::vector<std::string> codes = {"ar",    "da-DK", "de-DE", "es-ES", "fr-CA", "fr-FR",
                                                   "hi-IN", "hu-HU", "id",    "it-IT", "iw-IL", "ja-JP",
                                                   "ko-KR", "pl-PL", "pt-BR", "pt-PT", "ro",    "ru-RU",
                                                   "sv-SE", "uk",    "vi",    "zh-CN", "as-QQ"};
    return codes;
}

}  // namespace Telvo
