// Destruction: the destroy queue (end of frame, or after a delay), immediate destruction of
// objects and components, and the release of their memory at a point where no hook runs.
#include "engine/core/Runtime.h"

#include "engine/core/RoutineScheduler.h"

#include <algorithm>

namespace engine {

// Marks objects as destroyed at once but frees their memory later. destroyLater queues a target,
// and processDestroys drains that queue in rounds; destroyNow acts immediately. Both refuse
// template prototypes first, then end in destroyObjectNow, destroyComponentNow or, for a scene,
// unloadNow. Hooks run while the target is still intact, then it is marked, unlisted and handed to
// retire(). Batched object destruction leaves stale entries in parent and scene lists, so
// compactDetached must follow it before freeRetired releases the memory.
bool Runtime::refuseProtected(const Object& obj, const char* where) const {
    const Scene* s = nullptr;
    if (auto* so = dynamic_cast<const SceneObject*>(&obj))
        s = so->scene_;
    else if (auto* c = dynamic_cast<const Component*>(&obj))
        s = c->owner_ ? c->owner_->scene_ : nullptr;
    else
        s = dynamic_cast<const Scene*>(&obj);
    // An object in no scene, such as a component without an owner, counts as unprotected.
    if (!s || !s->assetOwned_) return false;
    Log::error(fmt::format("[{0}] '{1}' is a template prototype owned by the asset database and cannot "
                           "be destroyed; destroy the instances made from it with instantiate instead",
                           where, obj.name()));
    return true;
}

// The queues hold liveness cells, not pointers, so a target that is queued twice or destroyed in
// the meantime is skipped later. A delay of 0.5 asked for at time 2.0 falls due at 2.5; zero or a
// negative delay joins the next processDestroys.
void Runtime::destroyLater(Object& obj, float delaySeconds) {
    if (obj.isDestroyed() || refuseProtected(obj, "engine::destroy")) return;
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({obj.liveness(), time_.time + delaySeconds});
    } else {
        obj.pendingDestroy_ = true;
        pendingDestroys_.push_back(obj.liveness());
    }
}

void Runtime::destroyNow(Object& obj) {
    if (obj.isDestroyed() || refuseProtected(obj, "engine::destroyImmediate")) return;
    if (auto* so = dynamic_cast<SceneObject*>(&obj)) {
        destroyObjectNow(*so);
    } else if (auto* c = dynamic_cast<Component*>(&obj)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::error(
                "[Runtime::destroy] a Transform cannot be destroyed; destroy its scene object instead");
            return;
        }
        destroyComponentNow(*c);
    } else if (auto* s = dynamic_cast<Scene*>(&obj)) {
        // The persistent scene is left alone without a message.
        if (s != persistent_.get()) unloadNow(*s);
    } else {
        obj.markDestroyed();
    }
}

void Runtime::destroyComponentNow(Component& c) {
    if (c.isDestroyed() || c.destroying_) return;
    // Set before any hook runs: it stops a hook from destroying the component again, and makes
    // enableComponent refuse to re-enable it.
    c.destroying_ = true;
    routines_->stopAllOf(c);
    disableComponent(c);
    if (c.awoken_) guarded(c, "onDestroy", &Component::onDestroy);
    // onDestroy may have destroyed the owning object, which marks this component too and takes
    // over its release.
    if (c.isDestroyed()) return;
    removeFromLists(c);
    c.markDestroyed();
    SceneObject* o = c.owner_;
    // While its object is being destroyed the component stays listed; the object goes as a whole.
    if (!o || o->destroying_) return;
    auto& list = o->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &c) {
            // Ownership moves out before the erase, because one of the component's own hooks may
            // still be on the call stack.
            retire(std::move(*it));
            list.erase(it);
            break;
        }
    }
}

void Runtime::destroyObjectNow(SceneObject& obj, bool batch) {
    if (obj.isDestroyed() || obj.destroying_) return;
    // The subtree, parents first, without recursion. Children destroyed earlier in a batch are
    // still listed by their parents; they are dropped here so they are released only once.
    std::vector<SceneObject*> subtree{&obj};
    // Walks by index because push_back may reallocate the vector. A root with children A and B,
    // where A has child A1, gives root, A, B, A1.
    for (size_t i = 0; i < subtree.size(); ++i) {
        SceneObject* o = subtree[i];
        o->destroying_ = true;
        auto& kids = o->children_;
        kids.erase(std::remove_if(kids.begin(), kids.end(), [](SceneObject* k) { return k->isDestroyed(); }),
                   kids.end());
        for (SceneObject* k : kids) subtree.push_back(k);
    }
    std::vector<std::shared_ptr<detail::Liveness>> comps;
    std::vector<size_t> firstComp;  // where each object's components begin in `comps`
    firstComp.reserve(subtree.size() + 1);
    for (SceneObject* o : subtree) {
        firstComp.push_back(comps.size());
        for (auto& c : o->components_) comps.push_back(c->liveness());
    }
    firstComp.push_back(comps.size());
    // Every onDisable of the subtree before any onDestroy. Hooks may destroy siblings and other
    // objects; each component is disabled and destroyed once.
    for (auto& cell : comps) {
        if (auto* c = static_cast<Component*>(cell->target)) {
            routines_->stopAllOf(*c);
            disableComponent(*c);
        }
    }
    for (auto& cell : comps) {
        auto* c = static_cast<Component*>(cell->target);
        if (!c || c->destroying_) continue;
        c->destroying_ = true;
        // Repeated because a hook may have started a routine or re-enabled the component since the
        // first pass; otherwise both calls find nothing to do.
        routines_->stopAllOf(*c);
        disableComponent(*c);
        if (c->awoken_) guarded(*c, "onDestroy", &Component::onDestroy);
        removeFromLists(*c);
    }
    // Marking waits for the last hook, so an onDestroy can still reach the other objects of the
    // subtree.
    for (SceneObject* o : subtree) {
        for (auto& c : o->components_) c->markDestroyed();
        o->activeInHierarchy_ = false;
        o->markDestroyed();
    }
    // Detach the subtree root; its children go with it.
    if (SceneObject* p = obj.parent_) {
        if (batch) {
            detachPending_.push_back(p->liveness());
        } else {
            auto& sib = p->children_;
            auto it = std::find(sib.rbegin(), sib.rend(), &obj);
            // Turns the reverse iterator into a forward one to the same element: for B in A, B, C,
            // it.base() is C and next(it).base() is B.
            if (it != sib.rend()) sib.erase(std::next(it).base());
            obj.parent_ = nullptr;
        }
    } else if (obj.scene_) {
        if (batch)
            detachPending_.push_back(obj.scene_->liveness());
        else
            obj.scene_->removeRoot(&obj);
    }
    // Only the root is retired, since its descendants are released with it.
    retire(std::unique_ptr<Object>(&obj));
}

void Runtime::compactDetached() {
    auto pending = std::move(detachPending_);
    detachPending_.clear();
    auto gone = [](SceneObject* o) { return o->isDestroyed(); };
    for (auto& cell : pending) {
        Object* owner = cell->target;
        // The parent or scene was itself destroyed after being listed, so its list no longer
        // matters.
        if (!owner) continue;
        if (auto* p = dynamic_cast<SceneObject*>(owner)) {
            auto& kids = p->children_;
            kids.erase(std::remove_if(kids.begin(), kids.end(), gone), kids.end());
        } else if (auto* s = dynamic_cast<Scene*>(owner)) {
            s->roots().erase(std::remove_if(s->roots().begin(), s->roots().end(), gone), s->roots().end());
        }
    }
}

void Runtime::retire(std::unique_ptr<Object> obj) { retired_.push_back(std::move(obj)); }

void Runtime::freeRetired() {
    // During a frame, hooks and walks further up the stack may still use retired objects.
    if (inTick_) return;
    while (!retired_.empty()) {
        // Destructors may retire more objects; these land in the emptied member list and are freed
        // by the next pass.
        auto batch = std::move(retired_);
        retired_.clear();
        batch.clear();
    }
}

void Runtime::processDestroys() {
    if (!delayedDestroys_.empty()) {
        size_t w = 0;
        for (auto& d : delayedDestroys_) {
            if (d.target->target == nullptr) continue;
            // The small tolerance absorbs rounding in the summed time: 1.9999999995 already counts
            // as due for 2.0.
            if (time_.time + 1e-9 >= d.at)
                pendingDestroys_.push_back(d.target);
            else
                delayedDestroys_[w++] = std::move(d);
        }
        delayedDestroys_.resize(w);
    }
    // Destructions requested by hooks go to the fresh queue and are handled in the next round of
    // the same call. The cap ends a chain of hooks that keeps queueing more; what remains waits
    // for the next call.
    for (int round = 0; round < 64 && !pendingDestroys_.empty(); ++round) {
        auto batch = std::move(pendingDestroys_);
        pendingDestroys_.clear();
        for (auto& cell : batch) {
            Object* target = cell->target;
            if (!target) continue;
            if (auto* so = dynamic_cast<SceneObject*>(target))
                destroyObjectNow(*so, true);
            else
                destroyNow(*target);
        }
        compactDetached();
    }
}

}  // namespace engine
