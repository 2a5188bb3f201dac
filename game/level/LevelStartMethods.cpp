// The level's start-up calls of the game controller (which lives below the menus and the map in
// the library order) reach these managers by name through the method registry.

#include "engine/ui/MethodRegistry.h"
#include "game/economy/PieceManager.h"
#include "game/ui/UIManager.h"

#include <typeindex>

ENGINE_METHOD(PieceManager, initalize)

namespace {
// initalize() is the menu manager base's; registered for the concrete class the scene names.
[[maybe_unused]] const bool kUiManagerInitalize = [] {
    engine::MethodRegistry::instance().add(std::type_index(typeid(UIManager)), "initalize",
                                           [](engine::Object& target, const engine::Value&) {
                                               dynamic_cast<UIManager&>(target).initalize();
                                           });
    return true;
}();
}  // namespace
