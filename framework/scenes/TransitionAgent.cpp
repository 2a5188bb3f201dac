/*
 * Shows and hides the cover and the loading bar around a transition, and moves the bar while a
 * load runs. transitionIn enables the cover and hands the transition a callback that sets up the
 * bar, waits if asked to, and then calls the caller's continuation; transitionOut does the
 * reverse. In between, update() and onSceneLoadingProgress both push the bar forward through the
 * shared _fakeLoading._currentRatio. _showLoadingBar gates both of them, so neither touches the
 * bar outside that stretch.
 */
#include "framework/scenes/TransitionAgent.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/core/TelvoExtensions.h"

#include <fmt/format.h>

#include <algorithm>

namespace Telvo {

namespace {
// Widgets are optional: a missing one is skipped.
void setShown(engine::Component* c, bool on) {
    if (c) c->setEnabled(on);
}

// Calls `fn` the first time only; a transition that completes twice does not advance the
// replacement twice.
std::function<void()> once(std::function<void()> fn) {
    // Held through a shared pointer because std::function can be copied; all copies then share the
    // one call instead of having one each.
    auto held = std::make_shared<std::function<void()>>(std::move(fn));
    return [held] {
        if (!*held) return;
        // Moved out and cleared before the call, so a completion that re-enters from inside `call`
        // finds nothing left to run.
        auto call = std::move(*held);
        *held = nullptr;
        call();
    };
}
}  // namespace

void TransitionAgent::awake() {
    SingletonDontDestroy<TransitionAgent>::awake();
    // The base step can destroy this object, in which case its widgets are left untouched.
    if (isDestroyed()) return;
    setShown(_transitionImage.get(), false);
    setShown(_loadingBar.get(), false);
    setShown(_loadingBarBG.get(), false);
}

void TransitionAgent::onEnable() {
    TelvoExtensions::addListener(*this, SceneLoadingProgress, &TransitionAgent::onSceneLoadingProgress);
}

void TransitionAgent::onApplicationQuit() {
    TelvoExtensions::removeListener(*this, SceneLoadingProgress, &TransitionAgent::onSceneLoadingProgress);
    SingletonDontDestroy<TransitionAgent>::onApplicationQuit();
}

void TransitionAgent::showBarWidgets(bool show) {
    setShown(_loadingBar.get(), show);
    setShown(_loadingBarBG.get(), show);
    setShown(_progressText.get(), show);
}

// Both parameters are taken by value because the coroutine outlives the call that started it.
engine::Routine TransitionAgent::waitThen(float seconds, std::function<void()> fn) {
    co_await engine::seconds(seconds);
    if (fn) fn();
}

void TransitionAgent::transitionIn(const std::shared_ptr<ISceneTransition>& transition,
                                   std::function<void()> onTransitionComplete) {
    if (!transition)
        throw std::invalid_argument(
            "[TransitionAgent::transitionIn] The transition is null: pass a transition "
            "such as DefaultTransition::defaultTransition()");
    _fakeLoading._lastTime = 0;
    _fakeLoading._waitForSec = 0;
    // Enabled before the transition starts, as awake and the end of transitionOut leave the cover
    // disabled.
    setShown(_transitionImage.get(), true);
    engine::Ref<TransitionAgent> self(this);
    // Holding `transition` here keeps it alive until it completes. Moving `cb` out further down is
    // fine because once() lets this body run a single time.
    auto done = once([self, transition, cb = std::move(onTransitionComplete)]() mutable {
        TransitionAgent* agent = self.get();
        if (!agent) return;
        agent->_showLoadingBar = transition->showLoadingBar();
        if (agent->_showLoadingBar) {
            if (engine::Image* bar = agent->_loadingBar.get()) bar->setFillAmount(0);
            agent->showBarWidgets(true);
            // Read back after the reset so that the ratio and the visible bar start from the same
            // value; without a bar it starts at 0.
            agent->_fakeLoading._currentRatio = agent->_loadingBar ? agent->_loadingBar->fillAmount() : 0.0f;
            agent->_fakeLoading._lastTime = 0;
            agent->_fakeLoading._waitForSec = 0;
        } else {
            agent->showBarWidgets(false);
            agent->_showLoadingBar = false;
        }
        // Zero or a negative wait continues at once, in the same call, without starting a routine.
        const float wait = transition->waitForSecAfterTransitionIn();
        if (wait > 0)
            agent->startRoutine(agent->waitThen(wait, std::move(cb)));
        else if (cb)
            cb();
    });
    transition->onTransitionIn(_transitionImage.get(), std::move(done));
}

void TransitionAgent::transitionOut(const std::shared_ptr<ISceneTransition>& transition,
                                    std::function<void()> onTransitionComplete) {
    if (!transition)
        throw std::invalid_argument(
            "[TransitionAgent::transitionOut] The transition is null: pass the transition "
            "the screen was covered with");
    showBarWidgets(false);
    // Stops update() and late progress events from moving the bar while the screen is being
    // uncovered.
    _showLoadingBar = false;
    engine::Ref<TransitionAgent> self(this);
    auto done = once([self, cb = std::move(onTransitionComplete)]() mutable {
        if (TransitionAgent* agent = self.get()) setShown(agent->_transitionImage.get(), false);
        // Called even if the agent is gone, so the scene manager still gets to clear its busy
        // state.
        if (cb) cb();
    });
    transition->onTransitionOut(_transitionImage.get(), std::move(done));
}

void TransitionAgent::update() {
    if (!_showLoadingBar) return;
    if (!_fakeLoading.isReady()) return;
    _fakeLoading._currentRatio += _fakeLoading.randomStep();
    // The larger of ratio and current fill keeps the bar from moving back, and the cap keeps it at
    // 1: a ratio of 0.42 against a fill of 0.5 stays at 0.5, and a ratio of 1.03 shows as 1. The
    // ratio itself is not capped.
    if (engine::Image* bar = _loadingBar.get())
        bar->setFillAmount(std::min(1.0f, std::max(_fakeLoading._currentRatio, bar->fillAmount())));
}

void TransitionAgent::onSceneLoadingProgress(engine::Object*, Event<float>& e) {
    if (!_showLoadingBar) return;
    engine::Log::info(fmt::format("[TransitionAgent::onSceneLoadingProgress] e.data: {0}", e.data()));
    float value = e.data();
    // A value of 0.3 passes through unchanged, while 0.5 becomes 1. The event's payload is raised
    // too, so code that reads this event afterwards sees 1.
    if (value >= 0.5f) {
        value = 1.0f;
        e.setData(1.0f);
    }
    // Real progress counts only when it is ahead of the bar's own advance: with the ratio at 0.35,
    // a reported 0.3 changes nothing.
    if (value > _fakeLoading._currentRatio) {
        if (engine::Image* bar = _loadingBar.get()) bar->setFillAmount(value);
        _fakeLoading._currentRatio = value;
    }
}

void TransitionAgent::reflect(engine::TypeBuilder<TransitionAgent>& t) {
    t.field("_transitionImage", &TransitionAgent::_transitionImage)
        .field("_loadingBar", &TransitionAgent::_loadingBar)
        .field("_loadingBarBG", &TransitionAgent::_loadingBarBG)
        .field("_progressText", &TransitionAgent::_progressText)
        .field("_transitionTotalTime", &TransitionAgent::_transitionTotalTime);
}

ENGINE_TYPE(TransitionAgent, engine::Component)

}  // namespace Telvo
