#pragma once
// Checks for values read back from a save: each is clamped where it enters the game, with one
// warning naming the file and the field, and the arithmetic on coins, prices and capacities
// saturates at the edges of the 32-bit range instead of wrapping around.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace Telvo {
class BaseScriptableObject;
}

namespace LoadedValues {

// Bounds for counts a save may hold (levels, capacities, prices, steps, blocks): far beyond any
// authored value, small enough that a sum of a few never nears the 32-bit edge.
inline constexpr std::int32_t kMaxCount = 1'000'000'000 / 4;

// The save file an asset is kept in ("savedata/GearData_5.sdata"), or the asset's name when no
// store lists it.
[[nodiscard]] std::string fileOf(const Telvo::BaseScriptableObject& asset);
// The preference file ("prefs.json").
[[nodiscard]] std::string prefsFile();

// `value` inside [lo, hi]; outside, the nearest bound, with one warning naming file and field.
std::int32_t clamp(std::int32_t value, std::int32_t lo, std::int32_t hi, std::string_view file,
                   std::string_view field);
// The same for a float (a NaN becomes lo).
float clamp(float value, float lo, float hi, std::string_view file, std::string_view field);

[[nodiscard]] constexpr std::int32_t saturate(long long v) noexcept {
    constexpr long long lo = std::numeric_limits<std::int32_t>::min();
    constexpr long long hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v));
}
[[nodiscard]] constexpr std::int32_t add(std::int32_t a, std::int32_t b) noexcept {
    return saturate(static_cast<long long>(a) + b);
}
[[nodiscard]] constexpr std::int32_t mul(std::int32_t a, std::int32_t b) noexcept {
    return saturate(static_cast<long long>(a) * b);  // |a·b| < 2^62: exact in long long
}

}  // namespace LoadedValues
