#include "framework/core/NumberParser.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace Telvo {

const std::array<std::string, 32> NumberParser::suffixes = {
    "",   "K",  "M",  "B",  "T",  "Q",  "AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH", "II", "JJ",
    "KK", "LL", "MM", "NN", "OO", "PP", "QQ", "RR", "SS", "TT", "UU", "VV", "WW", "XX", "YY", "ZZ"};

namespace {

// The shortest text that reads back as `v`, without an exponent.
std::string ordinaryDecimal(double v) {
    std::string s = fmt::format("{}", v);
    const auto e = s.find_first_of("eE");
    if (e == std::string::npos) return s;
    const int exp = std::atoi(s.c_str() + e + 1);
    std::string mantissa = s.substr(0, e);
    std::string sign;
    if (!mantissa.empty() && mantissa[0] == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    std::string digits;
    int pointAt = 0;  // digits before the point in the mantissa
    for (char c : mantissa) {
        if (c == '.') continue;
        digits += c;
    }
    const auto dot = mantissa.find('.');
    pointAt = static_cast<int>(dot == std::string::npos ? mantissa.size() : dot) + exp;
    if (pointAt <= 0) return sign + "0." + std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
    if (pointAt >= static_cast<int>(digits.size()))
        return sign + digits + std::string(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    return sign + digits.substr(0, static_cast<std::size_t>(pointAt)) + "." +
           digits.substr(static_cast<std::size_t>(pointAt));
}

}  // namespace

std::string NumberParser::parseNumber(double num) {
    const double lg = std::log10(num);
    // Zero, negatives and NaN have no (finite) exponent and are written as they are.
    if (!(lg >= 3.0)) return ordinaryDecimal(num);
    if (lg >= 96.0 + 1.0) return "ERR";

    // Scientific notation with three decimals: "1.235e+04" -> digits "1235", exponent 4. The
    // exponent is read from this text rather than the logarithm, so that a number that rounds up
    // (999999 -> 1.000e+06) gets the suffix of the value it is shown as.
    const std::string sci = fmt::format("{:.3e}", num);
    const auto e = sci.find('e');
    const int exponent = std::atoi(sci.c_str() + e + 1);
    std::string digits;
    for (std::size_t i = 0; i < e && digits.size() < 3; ++i)
        if (sci[i] != '.') digits += sci[i];

    if (exponent % 3 == 1)
        digits.insert(2, ",");
    else if (exponent % 3 == 0)
        digits.insert(1, ",");
    if (exponent / 3 >= static_cast<int>(suffixes.size())) return "ERR";
    return digits + suffixes[static_cast<std::size_t>(exponent / 3)];
}

}  // namespace Telvo
