/*
 * Turns a menu type into its enumerator's name; a value outside the enum gives "?", never null.
 */
#include "game/ui/UIMenuType.h"

const char* toString(UIMenuType type) {
    switch (type) {
        case UIMenuType::None:
            return "None";
        case UIMenuType::Game:
            return "Game";
        case UIMenuType::Shop:
            return "Shop";
        case UIMenuType::Tutorial:
            return "Tutorial";
    }
    return "?";
}
