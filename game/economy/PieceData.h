#pragma once
// The open pieces of the level's map: their ids, the start pieces first, then in the order they
// were opened. gameStartedFirstTime asks for the list to be built from the start pieces.

#include "framework/persistence/BaseScriptableObject.h"

#include <cstdint>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

class PieceData : public Telvo::BaseScriptableObject {
public:
    std::vector<std::int32_t> parts;
    bool gameStartedFirstTime = true;

    // Clears the parts, asks for a fresh start and deletes every preference-store key (the coin
    // balance, piece prices, upgrade price steps and "Level_Reset" among them).
    void reset() override;

    static void reflect(engine::TypeBuilder<PieceData>& t);
};
