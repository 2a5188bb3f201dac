/*
 * Answers which language and country are set, through static functions that keep no state, so each
 * call reads the locale afresh. The public functions forward to private ones, which choose between
 * the Java locale and the process environment. The combined code is built from the two single
 * ones.
 */
#include "framework/services/LocalizationInterface.h"

#include "engine/core/Log.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/AndroidJavaClass.h"

#include <cstdlib>

namespace Telvo {

namespace {

// The process locale's language ("de") and country ("DE").
std::pair<std::string, std::string> processLocale() {
    const char* value = nullptr;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        value = std::getenv(var);
        // An empty variable counts as unset: with LC_ALL empty and LANG "de_DE" the search goes on
        // to LANG.
        if (value && *value) break;
    }
    std::string text = value ? value : "";
    // The encoding or modifier goes before the test for the C locale, so "C.UTF-8" becomes "C" and
    // reads as en. With neither mark the whole text stays.
    text = text.substr(0, text.find_first_of(".@"));
    if (text.empty() || text == "C" || text == "POSIX") return {"en", ""};
    const std::size_t sep = text.find_first_of("_-");
    if (sep == std::string::npos) return {text, ""};
    return {text.substr(0, sep), text.substr(sep + 1)};
}

}  // namespace

std::string LocalizationInterface::orvaneCountryCode() { return _orvaneCountryCode(); }
std::string LocalizationInterface::orvaneLanguageCode() { return _orvaneLanguageCode(); }
std::string LocalizationInterface::orvaneLanguageCountryCode() { return _orvaneLanguageCountryCode(); }

std::string LocalizationInterface::_getCode(const std::string& codeName) {
    engine::Log::info("Getting Language code: " + codeName);
    engine::AndroidJavaClass localeClass("java.util.Locale");
    engine::AndroidJavaObject locale = localeClass.callStatic<engine::AndroidJavaObject>("getDefault");
    // codeName is called as a Java method on the locale object, so it must name one without
    // arguments that returns a string.
    std::string result = locale.call<std::string>(codeName);
    engine::Log::info("Language code " + codeName + ": " + result);
    locale.dispose();
    localeClass.dispose();
    return result;
}

std::string LocalizationInterface::_orvaneCountryCode() {
    return engine::AndroidBridge::isAndroid() ? _getCode("getCountry") : processLocale().second;
}

std::string LocalizationInterface::_orvaneLanguageCode() {
    return engine::AndroidBridge::isAndroid() ? _getCode("getLanguage") : processLocale().first;
}

std::string LocalizationInterface::_orvaneLanguageCountryCode() {
    const std::string language = _orvaneLanguageCode();
    return language + "-" + _orvaneCountryCode();
}

}  // namespace Telvo
