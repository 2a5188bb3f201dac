/*
 * Stores the four timings of a concrete transition as given, without range checks, and gives the
 * three overridable methods bodies that throw std::logic_error. A subclass that lacks one of the
 * overrides therefore fails at the first call to it.
 */
#include "framework/scenes/SceneTransition.h"

#include <stdexcept>

namespace Telvo {

SceneTransition::SceneTransition(float transitionInDuration, float transitionOutDuration,
                                 float waitForSecAfterTransitionIn, float waitForSecAfterTransitionOut)
    : _transitionInDuration(transitionInDuration),
      _transitionOutDuration(transitionOutDuration),
      _waitForSecAfterTransitionIn(waitForSecAfterTransitionIn),
      _waitForSecAfterTransitionOut(waitForSecAfterTransitionOut) {}

// Throws without calling the callback, so work chained to it does not run.
void SceneTransition::onTransitionIn(engine::Image*, std::function<void()>) {
    throw std::logic_error(
        "[SceneTransition::onTransitionIn] This method must be overrided by the subclass.");
}

void SceneTransition::onTransitionOut(engine::Image*, std::function<void()>) {
    throw std::logic_error(
        "[SceneTransition::onTransitionOut] This method must be overrided by the subclass.");
}

bool SceneTransition::showLoadingBar() const {
    throw std::logic_error(
        "[SceneTransition::showLoadingBar] This method must be overrided by the subclass.");
}

}  // namespace Telvo
