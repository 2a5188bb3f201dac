/*
 * Registers the fields of a gear record with the reflection system, including the last blade
 * scale, which has to survive a restart along with the level it belongs to.
 */
#include "game/economy/PlayerGears.h"

#include "engine/reflect/TypeRegistry.h"

void PlayerGears::reflect(engine::TypeBuilder<PlayerGears>& t) {
    t.field("type", &PlayerGears::type)
        .field("upgradeLevel", &PlayerGears::upgradeLevel)
        .field("maxUpgradeLevel", &PlayerGears::maxUpgradeLevel)
        .field("increaseValue", &PlayerGears::increaseValue)
        .field("increaseMultiplier", &PlayerGears::increaseMultiplier)
        .field("lastScale", &PlayerGears::lastScale)
        .field("gear", &PlayerGears::gear);
}

ENGINE_STRUCT(PlayerGears)
