/*
 * Formats numbers as short texts and answers questions about the screen's shape. AbbreviateNumber
 * scales a number down by the largest fitting threshold and leaves the digits to RoundTheNumber:
 * 1234 becomes 1.234, then 1.23, then "1.2", and ends as "1.2K".
 */
#include "game/economy/AppUtility.h"

#include "engine/platform/Screen.h"

#include <fmt/format.h>

#include <cmath>

const std::map<std::int64_t, std::string, std::greater<>> AppUtility::abbrevations = {
    {1000000000, "B"}, {1000000, "M"}, {1000, "K"}};

namespace {
// Rounds to `decimals` places with halves going to the even neighbour.
double roundHalfEven(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = v * scale;
    // A tie goes to the even digit: 0.125 at two decimals scales to 12.5, rounds to 12 and gives
    // 0.12.
    double r = std::nearbyint(scaled);  // the default rounding mode: to nearest, ties to even
    return r / scale;
}

std::string groupThousands(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in wherever a multiple of three digits is left: "1234567" gets one before
        // the 2 and one before the 5.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
}  // namespace

std::string AppUtility::AbbreviateNumber(float number, bool showCurrency) {
    const std::string prefix = showCurrency ? "$" : "";
    for (const auto& [threshold, suffix] : abbrevations) {
        // The map runs from the largest threshold down, so the first match is the right one; the
        // absolute value lets -1500 match "K" too.
        if (std::fabs(number) >= static_cast<float>(threshold)) {
            const float q = number / static_cast<float>(threshold);
            const float rounded = static_cast<float>(roundHalfEven(static_cast<double>(q), 2));
            return prefix + RoundTheNumber(rounded) + suffix;
        }
    }
    return prefix + RoundTheNumber(number);
}

std::string AppUtility::RoundTheNumber(float value) {
    // Infinities and NaN must leave here, because the integer cast further down is undefined for
    // them.
    if (!std::isfinite(value)) return fmt::format("{}", value);
    if (std::fmod(value, 1.0f) == 0.0f) {
        // The bound keeps the cast within the range of long long.
        if (std::fabs(value) < 1e18f) return fmt::format("{}", static_cast<long long>(value));
        return fmt::format("{}", value);
    }
    // One decimal, halves away from zero, then the integer part grouped by thousands.
    const double tenths = std::round(static_cast<double>(value) * 10.0);
    // The sign is set aside so that division and remainder work on a positive number: -1234.56
    // gives 12346 tenths and "-1,234.6". A value such as -0.04 rounds to zero and gets no minus
    // sign.
    const bool negative = tenths < 0;
    const long long t = static_cast<long long>(std::fabs(tenths));
    const std::string text = groupThousands(std::to_string(t / 10)) + "." + std::to_string(t % 10);
    return negative ? "-" + text : text;
}

AppUtility::AdCost AppUtility::CalculateSocialItemCostByAd(int cost, float currentAd, float maxAd) {
    const float step = 1.0f / maxAd * static_cast<float>(cost);
    if (maxAd == 0.0f) return {static_cast<float>(cost), step};
    // For cost 100 after 1 of 4 ads, 75 remains and each ad pays 25.
    return {(maxAd - currentAd) / maxAd * static_cast<float>(cost), step};
}

namespace {
float aspect() { return static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height()); }
}  // namespace

bool AppUtility::isIPad() { return aspect() >= 0.7f; }

bool AppUtility::isIPhoneX() { return aspect() < 0.5f; }

bool AppUtility::isPhone5s() { return engine::Screen::width() == 640 && engine::Screen::height() == 1136; }

float AppUtility::MOVEMENT_FACTOR() {
    // A screen 1440 pixels wide gives 0.75, one 540 wide gives 2.
    return static_cast<float>(REF_WIDTH_RES / static_cast<double>(engine::Screen::width()));
}
