#pragma once
// The generic menu manager: owns the full-screen menus of type `TMenu`, parents them under the
// object tagged "UIParentTag", gives each a drawing order and shows them in two ways:
//   - directly by type with show / hide, outside any history;
//   - through a presentation stack: push slides (or fades) a menu in over the current one, pop
//     returns to an earlier one, present drops a menu in from the top as a sheet and dismiss
//     lifts it away.
// Menus hear about every change through menuWillAppear / menuDidAppear / menuWillDisappear /
// menuDidDisappear: the will-callbacks come at the call, the did-callbacks when the transition
// ends (show, hide and initalize: in the next tween update). The stack changes at the call.
//
//   enum class Menu { Home, Shop };
//   class UIManager : public Telvo::UI::BaseUIManager<Menu> {
//   public:
//       static void reflect(engine::TypeBuilder<UIManager>& t) { reflectFields(t); }
//   };
//   ENGINE_TYPE(UIManager, engine::Component)
//
//   auto* ui = Telvo::UI::BaseUIManager<Menu>::instance();
//   ui->initalize();
//   ui->push(Menu::Shop);
//   ui->pop(0.35f, UIManager::TransitionType::Slide, [] { ... });
//
// A type reads in messages through an ADL-found toString(type) when there is one, else as its
// number. Completion callbacks run from the tween update on the main thread; they are dropped
// when the manager is destroyed first.

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/BaseSingleton.h"
#include "framework/ui/UIBaseMenuCanvas.h"

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Telvo::UI {

// A menu type's name: an ADL-found toString(type) when there is one, else its number. (Looked up
// outside the class, where no member named toString hides the menu enumeration's own.)
template <class TMenu>
[[nodiscard]] std::string menuTypeName(TMenu type) {
    if constexpr (requires { toString(type); })
        return std::string(toString(type));
    else
        return std::to_string(static_cast<long long>(type));
}

template <class TMenu>
class BaseUIManager : public BaseSingleton<BaseUIManager<TMenu>> {
public:
    using Menu = UIBaseMenuCanvas<TMenu>;
    using Callback = std::function<void()>;

    enum class PresentationType : std::int32_t { Pushed = 0, Presented = 1 };
    enum class TransitionType : std::int32_t { Slide = 0, FadeIn = 1 };
    enum class OperationType : std::int32_t { Push = 0, Pop = 1 };

    // One entry of the presentation stack: a menu and how it came on screen.
    class CanvasPresentation {
    public:
        CanvasPresentation(PresentationType presentationType, Menu* canvas)
            : presentationType(presentationType), canvas(canvas) {}

        PresentationType presentationType;
        engine::Ref<Menu> canvas;

        // Makes the menu's scene object active / inactive (nothing when the menu is gone).
        void activate() const {
            if (Menu* m = canvas.get()) m->sceneObject().setActive(true);
        }
        void deactivate() const {
            if (Menu* m = canvas.get()) m->sceneObject().setActive(false);
        }
    };

    // Seconds of the push / pop transitions and of present unless given.
    static constexpr float kDefaultTransitionTime = 0.35f;
    static constexpr float kDefaultPresentTransitionTime = 0.35f;
    // Tag of the object that holds every menu.
    inline static std::string UITag = "UIParentTag";

    // Creation step: the singleton's registration, then the container is looked up by UITag.
    void awake() override {
        BaseSingleton<BaseUIManager<TMenu>>::awake();
        if (this->isDestroyed()) return;  // a surplus copy has removed itself
        findContainer();
    }

    // Makes the first registered menu the starting presentation (unless a current presentation
    // with a panel exists) and announces it: menuWillAppear now, menuDidAppear in the next tween
    // update. Throws std::logic_error when there is no menu to start with.
    void initalize() {
        const CanvasPresentation* cur = current();
        if (!cur || !cur->canvas || !cur->canvas->menu()) {
            CanvasPresentation start(PresentationType::Pushed,
                                     _uiList.empty() ? nullptr : _uiList.front().get());
            start.activate();
            _activeMenuStack.clear();
            _activeMenuStack.push_back(start);
            cur = current();
        }
        Menu* m = cur->canvas.get();
        if (!m) {
            _activeMenuStack.clear();  // no presentation rather than one without a menu
            throw std::logic_error(
                fmt::format("[UIManager::Start] Canvas '{0}' does NOT HAVE UIBaseMenuCanvas component! Add "
                            "UIBaseMenuCanvas component to the Canvas.",
                            canvasWithoutMenuName()));
        }
        m->menuWillAppear();
        nextUpdate(m, &Menu::menuDidAppear);
    }

    // Registers a menu: moves its object under the container (keeping its world placement),
    // gives it the next drawing order, enters it under its type (replacing an earlier menu of the
    // type) and sets it active or inactive; an active one is shown.
    void addUICanvas(Menu* canvas, bool isActive) {
        if (!canvas) throw std::invalid_argument("[UIManager::addUICanvas] canvas is null");
        if (!_UIContainer) findContainer();
        const int n = static_cast<int>(_uiList.size());
        if (engine::Transform* container = _UIContainer.get()) canvas->transform().setParent(container, true);
        if (!setSortingOrder(*canvas, n))
            engine::Log::warning(fmt::format(
                "[UIManager::addUICanvas] '{0}' has no Canvas component; its drawing order is not set.",
                canvas->sceneObject().name()));
        _uiDict[canvas->type()] = engine::Ref<Menu>(canvas);
        _uiList.emplace_back(canvas);
        canvas->sceneObject().setActive(isActive);
        if (isActive) show(canvas->type());
    }

    // Activates a menu outside the stack: menuWillAppear now, menuDidAppear in the next tween
    // update. Throws std::out_of_range for an unregistered type; a destroyed menu is ignored.
    void show(TMenu type) {
        Menu* m = registered(type, "[UIManager::show] Type: '{0}' could no be found in dictionary!");
        if (!m) return;
        m->sceneObject().setActive(true);
        m->menuWillAppear();
        nextUpdate(m, &Menu::menuDidAppear);
    }

    // Deactivates a menu outside the stack: menuWillDisappear now, menuDidDisappear in the next
    // tween update. Throws std::out_of_range for an unregistered type; a destroyed menu is ignored.
    void hide(TMenu type) {
        Menu* m = registered(type, "[UIManager::hide] Type: '{0}' could no be found in dictionary!");
        if (!m) return;
        m->sceneObject().setActive(false);
        m->menuWillDisappear();
        nextUpdate(m, &Menu::menuDidDisappear);
    }

    // Brings a menu over the current one; it is current at once. The menu below is told
    // menuDidDisappear and deactivated when the transition ends.
    void push(TMenu type, float time = kDefaultTransitionTime,
              TransitionType transitionType = TransitionType::Slide) {
        Menu* incoming = lookup(type, "push");
        const CanvasPresentation outgoing = requireCurrent("push");
        if (!incoming) return;
        setSortingOrder(*incoming, static_cast<int>(_activeMenuStack.size()));
        incoming->sceneObject().setActive(true);
        Menu* o = outgoing.canvas.get();
        incoming->menuWillAppear();
        if (o) o->menuWillDisappear();
        runTransition(transitionType, OperationType::Push, incoming, o, outgoing, time, {});
        _activeMenuStack.emplace_back(PresentationType::Pushed, incoming);
    }

    // Back to the topmost presentation of a menu of `type`; the presentations above it leave
    // the stack, each told menuWillDisappear and menuDidDisappear at once. With none of the type
    // on the stack it returns to the bottom presentation; when the current presentation already
    // shows the type nothing changes and `onComplete` runs at once. A presented sheet on top is
    // dismissed instead.
    void pop(TMenu type, float time = kDefaultTransitionTime,
             TransitionType transitionType = TransitionType::Slide, Callback onComplete = {}) {
        const CanvasPresentation outgoing = requireCurrent("pop");
        if (outgoing.presentationType == PresentationType::Presented) {
            dismiss(time, std::move(onComplete));
            return;
        }
        bool popped = false;
        while (_activeMenuStack.size() >= 2 && !shows(_activeMenuStack.back(), type)) {
            const CanvasPresentation p = _activeMenuStack.back();
            _activeMenuStack.pop_back();
            popped = true;
            if (Menu* m = p.canvas.get()) {
                m->menuWillDisappear();
                m->menuDidDisappear();
            }
        }
        if (!popped) {
            if (onComplete) onComplete();
            return;
        }
        returnTo(outgoing, transitionType, time, std::move(onComplete));
    }

    // Back to the previous presentation; a presented sheet on top is dismissed instead. Throws
    // std::logic_error when only the starting presentation is on the stack.
    void pop(float time = kDefaultTransitionTime, TransitionType transitionType = TransitionType::Slide,
             Callback onComplete = {}) {
        const CanvasPresentation outgoing = requireCurrent("pop");
        if (outgoing.presentationType == PresentationType::Presented) {
            dismiss(time, std::move(onComplete));
            return;
        }
        if (_activeMenuStack.size() < 2)
            throw std::logic_error("[UIManager::pop] The starting presentation cannot be popped.");
        _activeMenuStack.pop_back();
        returnTo(outgoing, transitionType, time, std::move(onComplete));
    }

    // Drops a menu in from just above the screen (easing OutBack) as a sheet over the current
    // one, which stays active. No menu is told anything.
    void present(TMenu type, float time = kDefaultPresentTransitionTime) {
        Menu* sheet = lookup(type, "present");
        if (!sheet) return;
        setSortingOrder(*sheet, static_cast<int>(_activeMenuStack.size()));
        sheet->sceneObject().setActive(true);
        if (engine::RectTransform* panel = sheet->menu()) {
            panel->setAnchoredPosition({0.0f, panel->rect().height});
            engine::Tweens::doLocalMoveY(*panel, 0.0f, time).setEase(engine::Ease::OutBack).setLink(*this);
        }
        _activeMenuStack.emplace_back(PresentationType::Presented, sheet);
    }

    // Lifts the top presentation away above the screen (easing InBack; at once when `time` <= 0),
    // then deactivates it and runs `onComplete`. The presentation below is current and active at
    // once. No menu is told anything. Throws std::logic_error when only the starting presentation
    // is on the stack.
    void dismiss(float time, Callback onComplete = {}) {
        (void)requireCurrent("dismiss");
        if (_activeMenuStack.size() < 2)
            throw std::logic_error("[UIManager::dismiss] The starting presentation cannot be dismissed.");
        const CanvasPresentation sheet = _activeMenuStack.back();
        _activeMenuStack.pop_back();
        _activeMenuStack.back().activate();
        auto finish = [this, sheet, onComplete = std::move(onComplete)] {
            deactivateUnlessOnScreen(sheet);
            if (onComplete) onComplete();
        };
        engine::RectTransform* panel = sheet.canvas ? sheet.canvas->menu() : nullptr;
        const float h = panel ? panel->rect().height : 0.0f;
        if (time <= 0) {
            if (panel) panel->setAnchoredPosition({0.0f, h});
            finish();
        } else if (panel) {
            engine::Tweens::doLocalMoveY(*panel, h, time)
                .setEase(engine::Ease::InBack)
                .setLink(*this)
                .onComplete(std::move(finish));
        } else {
            engine::Tweens::delayedCall(time, std::move(finish)).setLink(*this);
        }
    }

    // --- inspection (tests, tools) ---
    // The presentation on screen: the top of the stack, or nullptr before initalize.
    [[nodiscard]] const CanvasPresentation* currentPresentation() const { return current(); }
    // Bottom first.
    [[nodiscard]] const std::vector<CanvasPresentation>& activeMenuStack() const noexcept {
        return _activeMenuStack;
    }
    // In the order of registration.
    [[nodiscard]] const std::vector<engine::Ref<Menu>>& uiList() const noexcept { return _uiList; }
    // The menu registered under `type`, or nullptr.
    [[nodiscard]] Menu* menuOf(TMenu type) const {
        auto it = _uiDict.find(type);
        return it == _uiDict.end() ? nullptr : it->second.get();
    }
    [[nodiscard]] engine::Transform* uiContainer() const { return _UIContainer.get(); }

    // Registers the base's fields into a concrete manager's type. The list, the map and the
    // stack are not fields: the menus fill them anew each run when they are created.
    template <class Derived>
    static void reflectFields(engine::TypeBuilder<Derived>& t) {
        t.field("_UIContainer", &BaseUIManager::_UIContainer);
    }

    // The type's name in messages.
    [[nodiscard]] static std::string typeName(TMenu type) { return menuTypeName(type); }

protected:
    BaseUIManager() = default;

private:
    [[nodiscard]] const CanvasPresentation* current() const {
        return _activeMenuStack.empty() ? nullptr : &_activeMenuStack.back();
    }

    [[nodiscard]] const CanvasPresentation& requireCurrent(const char* method) const {
        if (const CanvasPresentation* cur = current()) return *cur;
        throw std::logic_error(fmt::format(
            "[UIManager::{0}] There is no current presentation; call initalize() first.", method));
    }

    [[nodiscard]] static bool shows(const CanvasPresentation& p, TMenu type) {
        const Menu* m = p.canvas.get();
        return m && m->type() == type;
    }

    // The registered menu (nullptr when it no longer exists); throws with `message` when the
    // type was never registered.
    [[nodiscard]] Menu* registered(TMenu type, const char* message) const {
        auto it = _uiDict.find(type);
        if (it == _uiDict.end()) throw std::out_of_range(fmt::format(fmt::runtime(message), typeName(type)));
        return it->second.get();
    }
    [[nodiscard]] Menu* lookup(TMenu type, const char* method) const {
        auto it = _uiDict.find(type);
        if (it == _uiDict.end())
            throw std::out_of_range(fmt::format("[UIManager::{0}] Type: '{1}' is not a registered menu.",
                                                method, typeName(type)));
        return it->second.get();
    }

    void findContainer() {
        if (engine::Runtime* rt = engine::Runtime::currentOrNull())
            if (engine::SceneObject* holder = rt->findWithTag(UITag))
                _UIContainer.reset(&holder->transform());
        if (!_UIContainer && !_containerWarned) {
            _containerWarned = true;
            engine::Log::warning(fmt::format(
                "[UIManager::Awake] No object is tagged '{0}'; the menus stay where they are.", UITag));
        }
    }

    // Sets the drawing order; nested canvases draw with their root canvas unless they override
    // the sorting, so the order is made to count wherever the menu sits. False without a Canvas.
    static bool setSortingOrder(Menu& m, int order) {
        engine::Canvas* c = m.template getComponent<engine::Canvas>();
        if (!c) return false;
        c->sortingOrder = order;
        c->overrideSorting = true;
        return true;
    }

    // The name for the missing-menu error: a canvas under the container that carries no menu.
    [[nodiscard]] std::string canvasWithoutMenuName() const {
        if (engine::Transform* container = _UIContainer.get())
            for (engine::SceneObject* child : container->sceneObject().children())
                if (!child->isDestroyed() && child->getComponent<engine::Canvas>() &&
                    !child->getComponent<Menu>())
                    return child->name();
        return {};
    }

    // `fn` on the menu in the next tween update (unscaled), unless the menu or the manager is gone.
    void nextUpdate(Menu* m, void (Menu::*fn)()) {
        engine::Tweens::delayedCall(
            0.0f,
            [menu = engine::Ref<Menu>(m), fn] {
                if (Menu* target = menu.get()) (target->*fn)();
            },
            true)
            .setLink(*this);
    }

    // The presentation that was on screen leaves: it is deactivated unless its menu is on screen
    // again by then - current, or below a presented sheet, which leaves what is under it visible
    // (a menu pushed over itself, a menu pushed over the sheet that covers it and popped again, a
    // sheet presented again while it was lifted away).
    void deactivateUnlessOnScreen(const CanvasPresentation& p) const {
        if (const Menu* m = p.canvas.get())
            for (auto it = _activeMenuStack.rbegin(); it != _activeMenuStack.rend(); ++it) {
                if (it->canvas.get() == m) return;
                if (it->presentationType != PresentationType::Presented) break;
            }
        p.deactivate();
    }

    // The top of the stack is back on screen after `outgoing` left it.
    void returnTo(const CanvasPresentation& outgoing, TransitionType transitionType, float time,
                  Callback onComplete) {
        const CanvasPresentation top = _activeMenuStack.back();
        top.activate();
        Menu* incoming = top.canvas.get();
        Menu* o = outgoing.canvas.get();
        if (incoming) incoming->menuWillAppear();
        if (o) o->menuWillDisappear();
        runTransition(transitionType, OperationType::Pop, incoming, o, outgoing, time, std::move(onComplete));
    }

    // Moves (or fades) the incoming menu's panel; when that ends: menuDidAppear on the incoming
    // menu, menuDidDisappear on the outgoing one, the outgoing presentation deactivated, then
    // `onComplete`. A transition type that is not known does nothing at all.
    void runTransition(TransitionType transitionType, OperationType operation, Menu* incoming, Menu* outgoing,
                       const CanvasPresentation& outgoingPresentation, float time, Callback onComplete) {
        if (transitionType != TransitionType::Slide && transitionType != TransitionType::FadeIn) return;
        auto finish = [this, in = engine::Ref<Menu>(incoming), out = engine::Ref<Menu>(outgoing),
                       outgoingPresentation, onComplete = std::move(onComplete)] {
            if (Menu* m = in.get()) m->menuDidAppear();
            if (Menu* m = out.get()) m->menuDidDisappear();
            deactivateUnlessOnScreen(outgoingPresentation);
            if (onComplete) onComplete();
        };
        engine::RectTransform* panel = incoming ? incoming->menu() : nullptr;
        if (!panel) {
            // Nothing to move: the transition is a wait of its length.
            engine::Tweens::delayedCall(time, std::move(finish)).setLink(*this);
            return;
        }
        if (transitionType == TransitionType::Slide) {
            if (operation == OperationType::Push) panel->setLocalPosition({panel->rect().width, 0.0f, 0.0f});
            engine::Tweens::doLocalMoveX(*panel, 0.0f, time)
                .setEase(engine::Ease::OutExpo)
                .setLink(*this)
                .onComplete(std::move(finish));
            return;
        }
        engine::CanvasGroup* group = groupOf(*panel);
        group->alpha = 0.0f;
        fade(*group, 1.0f, time).onComplete(std::move(finish));
        if (Menu* o = outgoingPresentation.canvas.get())
            if (engine::RectTransform* outPanel = o->menu()) {
                engine::CanvasGroup* outGroup = groupOf(*outPanel);
                outGroup->alpha = 1.0f;
                fade(*outGroup, 0.0f, time);
            }
    }

    // The panel's canvas group, added when the panel has none.
    static engine::CanvasGroup* groupOf(engine::RectTransform& panel) {
        engine::SceneObject& o = panel.sceneObject();
        if (auto* g = o.getComponent<engine::CanvasGroup>()) return g;
        return &o.addComponent<engine::CanvasGroup>();
    }

    engine::Tween fade(engine::CanvasGroup& group, float end, float time) {
        engine::CanvasGroup* g = &group;
        return engine::Tweens::to<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, end, time,
                                         g)
            .setLink(*this);
    }

    std::vector<engine::Ref<Menu>> _uiList;
    // Bottom first; the back is the presentation on screen (the current presentation).
    std::vector<CanvasPresentation> _activeMenuStack;
    engine::Ref<engine::Transform> _UIContainer;
    std::map<TMenu, engine::Ref<Menu>> _uiDict;
    bool _containerWarned = false;
};

}  // namespace Telvo::UI
