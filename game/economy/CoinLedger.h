#pragma once
// The coins of one run, counted as they move: earned (every rise of the balance: sales at the
// shops) and paid (every fall: pieces and upgrades). Kept by the runtime across level scenes, so
// that a run's summary, or a check of its saves, can set them against the balance.

#include "engine/core/Runtime.h"

#include <cstdint>

class CoinLedger : public engine::RuntimeModule {
public:
    long long earned = 0;
    long long paid = 0;

    // Counts a change of the balance (amount: what UPDATE_COIN carried).
    void record(std::int32_t amount) noexcept {
        if (amount > 0)
            earned += amount;
        else
            paid -= amount;
    }
};
