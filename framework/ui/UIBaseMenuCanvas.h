#pragma once
// Base of every full-screen menu: a component on the menu's canvas object (the object that
// carries the engine's Canvas) whose first child is the panel the transitions move and fade. It
// registers itself with the menu manager when it is created, and the manager tells it through
// the four callbacks when it will appear, did appear, will disappear and did disappear.
//
//   enum class Menu { Home, Shop };
//   class ShopMenu : public Telvo::UI::UIBaseMenuCanvas<Menu> {
//       void menuWillAppear() override { refreshPrices(); }
//       ...
//   };
//
// The concrete menu registers its fields with `reflectFields(t)` in its own reflect function.

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo::UI {

template <class TMenu>
class BaseUIManager;

template <class TMenu>
class UIBaseMenuCanvas : public engine::Component {
public:
    // The menu's authored type: the key under which the manager shows it.
    [[nodiscard]] TMenu type() const noexcept { return _type; }

    // The panel: the rect transform of the canvas object's first child, or nullptr when there is
    // no child or it is not a UI element. Fades need a CanvasGroup on it.
    [[nodiscard]] engine::RectTransform* menu() const {
        const auto& kids = sceneObject().children();
        if (kids.empty() || kids.front()->isDestroyed()) return nullptr;
        return dynamic_cast<engine::RectTransform*>(&kids.front()->transform());
    }

    // Creation step: registers with the manager, inactive.
    void awake() override { addItselfToManager(false); }
    // Start-up step; derived menus extend it.
    void start() override {}

    // Registers this menu with the scene's menu manager. Without a manager in the loaded scenes
    // the menu stays unregistered and an error is logged.
    virtual void addItselfToManager(bool isActive = false);

    virtual void menuWillAppear() = 0;
    virtual void menuDidAppear() = 0;
    virtual void menuWillDisappear() = 0;
    virtual void menuDidDisappear() = 0;

    // Registers the base's fields into a concrete menu's type.
    template <class Derived>
    static void reflectFields(engine::TypeBuilder<Derived>& t) {
        t.field("_type", &UIBaseMenuCanvas::_type);
    }

protected:
    explicit UIBaseMenuCanvas(TMenu type = TMenu{}) : _type(type) {}

    TMenu _type{};
};

template <class TMenu>
void UIBaseMenuCanvas<TMenu>::addItselfToManager(bool isActive) {
    if (auto* manager = BaseUIManager<TMenu>::instance()) {
        manager->addUICanvas(this, isActive);
        return;
    }
    engine::Log::error(
        "[UIBaseMenuCanvas::addItselfToManager] There is no menu manager in the loaded scenes; '" +
        sceneObject().name() + "' is not registered.");
}

}  // namespace Telvo::UI

#include "framework/ui/BaseUIManager.h"
