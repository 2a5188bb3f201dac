// Menus and popups.
//
// A menu manager (BaseUIManager<Menu>) owns full-screen menus, each a UIBaseMenuCanvas on a
// canvas object whose first child is the panel that transitions move. push() slides a menu in
// over the current one and pop() returns; every menu hears menuWillAppear / menuWillDisappear at
// the call and menuDidAppear / menuDidDisappear when the 0.35 s transition ends.
// A PopupManager opens popups by id; the back action (Escape, the phone's back button) closes
// the top one as cancelled.

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/BaseUIManager.h"
#include "framework/ui/Popup.h"
#include "framework/ui/PopupManager.h"
#include "framework/ui/UIBaseMenuCanvas.h"

#include <any>
#include <cstdio>
#include <string>

enum class Menu { Home, Shop };
// Found by the manager's messages (and by ours below).
const char* toString(Menu m) { return m == Menu::Home ? "Home" : "Shop"; }

class UIManager : public Telvo::UI::BaseUIManager<Menu> {
public:
    static void reflect(engine::TypeBuilder<UIManager>& t) { reflectFields(t); }
};
ENGINE_TYPE(UIManager, engine::Component)

// A menu that reports its callbacks. Real menus refresh their texts, start animations, ...
class LoggingMenu : public Telvo::UI::UIBaseMenuCanvas<Menu> {
public:
    explicit LoggingMenu(Menu type = Menu::Home) : UIBaseMenuCanvas(type) {}
    void menuWillAppear() override { say("menuWillAppear"); }
    void menuDidAppear() override { say("menuDidAppear"); }
    void menuWillDisappear() override { say("menuWillDisappear"); }
    void menuDidDisappear() override { say("menuDidDisappear"); }
    static void reflect(engine::TypeBuilder<LoggingMenu>& t) { reflectFields(t); }

private:
    // `::` because engine objects have a toString member of their own.
    void say(const char* what) const {
        std::printf("  [t=%.2f] %s %s\n", engine::Time::time(), ::toString(type()), what);
    }
};
ENGINE_TYPE(LoggingMenu, engine::Component)

class RewardPopup : public Telvo::UI::Popup {
public:
    void OnShowing(std::any inData) override {
        Popup::OnShowing(inData);
        std::printf("  reward popup shows %d coins\n", std::any_cast<int>(inData));
    }
};
ENGINE_TYPE(RewardPopup, Telvo::UI::Popup)

// A canvas object with a full-screen panel as its first child, and the menu component on it.
// Adding the menu registers it with the manager (inactive until shown).
LoggingMenu& makeMenu(engine::Scene& scene, Menu type) {
    engine::SceneObject& canvas = scene.createObject(toString(type));
    canvas.addComponent<engine::Canvas>().refresh();
    engine::SceneObject& panelObject = scene.createObject(std::string(toString(type)) + " Panel");
    engine::RectTransform& panel = engine::RectTransform::ensure(panelObject);
    panel.setParent(&canvas.transform(), false);
    panel.setAnchors({0, 0}, {1, 1});
    panel.setSizeDelta({0, 0});
    return canvas.addComponent<LoggingMenu>(type);
}

int main() {
    {
        engine::Runtime rt;
        engine::Screen::setResolution(400, 800);
        engine::Scene& scene = rt.createScene("UI");
        auto seconds = [&](float s) { rt.step(static_cast<int>(s * 60.0f + 0.5f), 1.0f / 60.0f); };

        // The manager first: menus register with it when they are created.
        scene.createObject("Menus").setTag(UIManager::UITag);  // the menus' parent
        scene.createObject("Managers").addComponent<UIManager>();
        makeMenu(scene, Menu::Home);
        makeMenu(scene, Menu::Shop);
        auto* ui = UIManager::instance();

        std::printf("initalize: the first menu starts\n");
        ui->initalize();
        seconds(0.1f);

        std::printf("push(Shop)\n");
        ui->push(Menu::Shop);
        seconds(0.5f);

        std::printf("pop()\n");
        ui->pop(UIManager::kDefaultTransitionTime, UIManager::TransitionType::Slide,
                [] { std::printf("  [t=%.2f] pop complete\n", engine::Time::time()); });
        seconds(0.5f);

        // A popup authored in the scene, registered under an id. The manager hides it on creation.
        engine::SceneObject& popupObject = scene.createObject("RewardPopup");
        engine::RectTransform::ensure(popupObject);
        engine::RectTransform& content = engine::RectTransform::ensure(scene.createObject("Content"));
        content.setParent(&popupObject.transform(), false);
        RewardPopup& reward = popupObject.addComponent<RewardPopup>();
        reward.animContainer.reset(&content);  // what the open and close animations scale
        reward.animDuration = 0.25f;
        reward.animClosedDuration = 0.2f;
        engine::SceneObject& popupsObject = scene.createObject("Popups");
        popupsObject.setActive(false);  // fields first, then its creation step
        auto& popups = popupsObject.addComponent<Telvo::UI::PopupManager>();
        popups.popupInfos = {{"reward", &reward}};
        popupsObject.setActive(true);

        std::printf("Show(\"reward\", 250)\n");
        popups.Show("reward", 250, [](bool cancelled, std::any) {
            std::printf("  [t=%.2f] reward popup closed, %s\n", engine::Time::time(),
                        cancelled ? "cancelled" : "taken");
        });
        seconds(0.5f);

        std::printf("back action (Escape)\n");
        engine::Input::pushKey(engine::KeyCode::Escape, true);
        seconds(0.1f);
        engine::Input::pushKey(engine::KeyCode::Escape, false);
        seconds(0.3f);
        std::printf("menus: done, %s on screen, %zu popups open, popup %s\n",
                    toString(ui->currentPresentation()->canvas->type()), popups.activePopups.size(),
                    popupObject.activeSelf() ? "shown" : "hidden");
    }
    return 0;
}
