#pragma once
// The game's menus. The level menu is authored with type Game; no other menu exists yet.

#include <cstdint>

enum class UIMenuType : std::int32_t { None = 0, Game = 1, Shop = 2, Tutorial = 3 };

[[nodiscard]] const char* toString(UIMenuType type);
