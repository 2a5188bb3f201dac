#pragma once
// The level scene's game controller (one per level scene). It carries the coin balance that the
// coin counter publishes and the map pieces read before they take a coin.

#include "framework/core/BaseSingleton.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
}

class GameManager : public Telvo::BaseSingleton<GameManager> {
public:
    // The coin balance as last published by the coin counter; 0 until it publishes.
    std::int32_t currentCoin = 0;

    static void reflect(engine::TypeBuilder<GameManager>& t);
};
