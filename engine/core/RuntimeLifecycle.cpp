// The component lifecycle: awake, enable and disable, the start queue and the per-frame lists.
#include "engine/core/Runtime.h"

#include "engine/core/RoutineScheduler.h"

namespace engine {

void Runtime::flushStarts() {
    for (int round = 0; round < 64 && !startQueue_.empty(); ++round) {
        auto q = std::move(startQueue_);
        startQueue_.clear();
        for (auto& cell : q) {
            auto* c = static_cast<Component*>(cell->target);
            if (!c) continue;  // destroyed while queued
            c->startQueued_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            guarded(*c, "start", &Component::start);
            // The per-frame lists hold started components only, so their walks test nothing
            // but the slot.
            if (c->enabledCalled_ && !c->isDestroyed()) addToLists(*c);
        }
    }
}

void Runtime::runList(int which) {
    auto& list = lists_[which];
    // Components added during the walk are appended and wait for the next walk; removed ones
    // leave a hole (nullptr) until the list is compacted at the end of the frame.
    const size_t n = list.size();
    void (Component::*fn)() =
        which == 0 ? &Component::update : (which == 1 ? &Component::fixedUpdate : &Component::lateUpdate);
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c) {
            try {
                (c->*fn)();
            } catch (const std::exception& e) {
                Log::error(e.what());
            }
        }
    }
}

void Runtime::addToLists(Component& c) {
    if (!c.started_) return;  // added once it has started
    static constexpr std::uint32_t bits[3] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate};
    for (int k = 0; k < 3; ++k) {
        if ((c.hooks_ & bits[k]) && c.listSlots_[k] < 0) {
            c.listSlots_[k] = static_cast<int>(lists_[k].size());
            lists_[k].push_back(&c);
        }
    }
}

void Runtime::removeFromLists(Component& c) {
    for (int k = 0; k < 3; ++k) {
        if (c.listSlots_[k] >= 0) {
            // Nothing is shifted, so a walk in progress keeps its indexes and the other components
            // keep their slots.
            lists_[k][c.listSlots_[k]] = nullptr;
            c.listSlots_[k] = -1;
            listsDirty_ = true;
        }
    }
}

// Must not run during runList, as it moves entries. [A, null, B] becomes [A, B], and B's slot
// changes from 2 to 1 so that removeFromLists still finds it.
void Runtime::compactLists() {
    if (!listsDirty_) return;
    for (int k = 0; k < 3; ++k) {
        auto& list = lists_[k];
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (Component* c = list[r]) {
                c->listSlots_[k] = static_cast<int>(w);
                list[w++] = c;
            }
        }
        list.resize(w);
    }
    listsDirty_ = false;
}

void Runtime::componentAttached(Component& c) {
    if (!c.awoken_) {
        // Set before the call, so awake runs at most once even if the hook leads back here.
        c.awoken_ = true;
        guarded(c, "awake", &Component::awake);
    }
    // Checked after awake, which may have destroyed or disabled the component or deactivated its
    // owner.
    if (!c.isDestroyed() && c.enabled_ && c.owner_->activeInHierarchy()) enableComponent(c);
}

void Runtime::enableComponent(Component& c) {
    if (c.enabledCalled_ || c.isDestroyed() || c.destroying_) return;
    // Pairs the hooks: onEnable is not repeated until disableComponent clears the flag, and
    // onDisable runs only after an onEnable.
    c.enabledCalled_ = true;
    // Listed before the hook, so if onEnable disables the component again, its slots are there to
    // be removed.
    addToLists(c);
    guarded(c, "onEnable", &Component::onEnable);
    // Start is queued once in a component's life; enabling it again after it has started only
    // restores the list entries.
    if (!c.started_ && !c.startQueued_ && !c.isDestroyed()) {
        c.startQueued_ = true;
        startQueue_.push_back(c.liveness());
    }
}

void Runtime::disableComponent(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    removeFromLists(c);
    guarded(c, "onDisable", &Component::onDisable);
}

void Runtime::activationChanged(SceneObject& obj, bool nowActive) {
    std::vector<std::shared_ptr<detail::Liveness>> comps;
    comps.reserve(obj.components_.size());
    for (auto& c : obj.components_) comps.push_back(c->liveness());
    for (auto& cell : comps) {
        auto* c = static_cast<Component*>(cell->target);
        if (!c) continue;
        if (nowActive) {
            // The flag is read again for each component, since the hooks of the one before may
            // have changed it.
            if (!obj.activeInHierarchy_) break;  // deactivated again by an earlier hook
            if (!c->awoken_) {
                c->awoken_ = true;
                guarded(*c, "awake", &Component::awake);
            }
            if (cell->target && c->enabled_ && obj.activeInHierarchy_) enableComponent(*c);
        } else {
            // Deactivating an object stops its components' routines; disabling a single component
            // through componentEnabledChanged leaves them running.
            routines_->stopAllOf(*c);
            disableComponent(*c);
        }
    }
}

// On an inactive object or in a scene not yet loaded only the flag has changed; activationChanged
// or awakeAndEnable acts on it when the object becomes active.
void Runtime::componentEnabledChanged(Component& c) {
    if (!c.owner_ || !c.owner_->activeInHierarchy() || !c.owner_->scene_ || !c.owner_->scene_->loaded_)
        return;
    if (c.enabled_) {
        if (!c.awoken_) {
            c.awoken_ = true;
            guarded(c, "awake", &Component::awake);
        }
        enableComponent(c);
    } else {
        disableComponent(c);
    }
}

void Runtime::awakeAndEnable(SceneObject& root) {
    // Parents first, depth first, without recursion: hierarchies may be thousands of levels deep.
    // An object's children are listed after its own components have woken (awake may add some).
    std::vector<std::shared_ptr<detail::Liveness>> stack{root.liveness()};
    std::vector<std::shared_ptr<detail::Liveness>> comps;
    while (!stack.empty()) {
        auto cell = std::move(stack.back());
        stack.pop_back();
        auto* obj = static_cast<SceneObject*>(cell->target);
        // An inactive object is skipped with everything below it; activationChanged wakes those
        // objects when they are activated later.
        if (!obj || !obj->activeInHierarchy_) continue;
        comps.clear();
        for (auto& c : obj->components_) comps.push_back(c->liveness());
        for (auto& cc : comps) {
            auto* c = static_cast<Component*>(cc->target);
            if (!c || !obj->activeInHierarchy_) continue;
            componentAttached(*c);
        }
        if (!cell->target) continue;
        // Pushed in reverse so the first child is popped first: for [A, B], B goes on before A,
        // and A's whole subtree wakes before B.
        for (size_t i = obj->children_.size(); i-- > 0;) stack.push_back(obj->children_[i]->liveness());
    }
}

}  // namespace engine
