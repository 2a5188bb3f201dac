#pragma once
// Abbreviates large numbers to three significant digits and a thousands suffix
// (12345 -> "12,3K", 1234567 -> "1,23M").

#include <array>
#include <string>

namespace Telvo {

class NumberParser {
public:
    // Index = thousands exponent.
    static const std::array<std::string, 32> suffixes;

    // Below 1000: the number's shortest ordinary decimal text. From 1000 on: three significant
    // digits (rounded), a "," after the integer digits when fewer than three, and the suffix of
    // the number's thousands exponent; "ERR" from 10^96 on.
    [[nodiscard]] static std::string parseNumber(double num);
};

}  // namespace Telvo
