#pragma once
// Number texts and screen-shape helpers.
//
//   AppUtility::AbbreviateNumber(1234, false)  -> "1.2K"
//   AppUtility::AbbreviateNumber(2000, true)   -> "$2K"
//   AppUtility::RoundTheNumber(1234.56f)       -> "1,234.6"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class AppUtility {
public:
    // Thresholds and their suffixes, largest first.
    static const std::map<std::int64_t, std::string, std::greater<>> abbrevations;
    static constexpr double REF_WIDTH_RES = 1080.0;  // reference screen width

    struct AdCost {
        float remainingCost;  // cost still to pay after currentAd of maxAd ads (cost itself when maxAd is 0)
        float stepCost;       // cost paid by one ad
    };

    // Compact text: "999", "1K", "1.2K", "2.5M", "-1.5K"; with showCurrency a "$" prefix.
    [[nodiscard]] static std::string AbbreviateNumber(float number, bool showCurrency);
    // A whole number as its digits ("12"); otherwise one decimal with "," grouping ("1,234.6").
    [[nodiscard]] static std::string RoundTheNumber(float value);
    [[nodiscard]] static AdCost CalculateSocialItemCostByAd(int cost, float currentAd, float maxAd);

    [[nodiscard]] static bool isIPad();     // width / height >= 0.7
    [[nodiscard]] static bool isIPhoneX();  // width / height < 0.5
    [[nodiscard]] static bool isPhone5s();  // exactly 640 x 1136 pixels
    [[nodiscard]] static float MOVEMENT_FACTOR();  // 1080 / screen width
};
