// Contact-pair tracking: the pairs of each step are gathered from Bullet's manifolds, compared
// with the last step's (enter, stay, exit), and delivered to the components of both objects.
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

// Runs between the transform sync and the step, and empties manifolds whose old points must not
// reach harvest(): those of triggers, and those of colliders whose layers no longer meet.
void PhysicsWorld::Impl::prepareManifolds() {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        // The flags are OR-ed, so one trigger side is enough. When both objects are inactive the
        // points stay, because Bullet does not collide such a pair again and an emptied manifold
        // would make diff() report an exit.
        if (((a->getCollisionFlags() | b->getCollisionFlags()) &
             btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
            (a->isActive() || b->isActive())) {
            m->clearManifold();
            continue;
        }
        // With every layer mask full no pair can fail the layer test, so looking up the colliders
        // is skipped.
        if (dispatcher.layersAllMeet) continue;
        const btManifoldPoint& p = m->getContactPoint(0);
        const ColliderRec* ra = resolve(a, p.m_index0);
        const ColliderRec* rb = resolve(b, p.m_index1);
        if (ra && rb && !layersMeet(*ra, *rb)) m->clearManifold();
    }
}

// A pair needs a body on at least one side, and never the same body on both. Solid contact also
// needs a non-kinematic body: a kinematic door against a static wall gives trigger calls but no
// collision calls.
bool PhysicsWorld::Impl::pairAllowed(const ColliderRec& a, const ColliderRec& b, bool trigger) const {
    if (!dispatcher.layersAllMeet && !layersMeet(a, b)) return false;
    if (!a.body && !b.body) return false;
    if (a.body && a.body == b.body) return false;
    if (!trigger && !(a.body && !a.body->kinematic) && !(b.body && !b.body->kinematic)) return false;
    return true;
}

void PhysicsWorld::Impl::harvest() {
    ++stepCount;
    fresh.clear();
    PairRec* last = nullptr;  // the pair of the previous point: the points of a manifold are mostly one pair's
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const bool trigger = ((o0->getCollisionFlags() | o1->getCollisionFlags()) &
                              btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
        const bool asleep = !o0->isActive() && !o1->isActive();
        if (asleep && !trigger && keepResting(o0, o1)) {
            last = nullptr;
            continue;
        }
        const float limit = trigger ? 0.0f : kContactOffset;
        PairRec* first = nullptr;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > limit) continue;
            ColliderRec* a = resolve(o0, p.m_index0);
            ColliderRec* b = resolve(o1, p.m_index1);
            if (!a || !b || a == b || !a->enabled || !b->enabled || !pairAllowed(*a, *b, trigger))
                continue;
            const bool aLo = a->serial < b->serial;
            ColliderRec* lo = aLo ? a : b;
            ColliderRec* hi = aLo ? b : a;
            const std::uint64_t key = pairKey(*lo, *hi);
            if (!last || last->key != key || last->trigger != trigger) last = findPair(key, trigger, *lo, *hi);
            if (!first) first = last;
            if (trigger) continue;  // trigger calls carry no points
            const Vector3 normal = fromBt(p.m_normalWorldOnB);  // points toward o0
            last->points.push_back({(fromBt(p.getPositionWorldOnA()) + fromBt(p.getPositionWorldOnB())) * 0.5f,
                                    aLo ? normal : -normal, p.getDistance()});
        }
        // Objects of single colliders have one manifold between them, the pair's only one (and
        // `first` is the one pair found in it).
        if (first && !trigger && soleCollider(o0) && soleCollider(o1)) first->resting = asleep;
    }
}

// The manifold is the one the pair's points were read from: a collider that leaves the world or
// changes its body takes its manifolds along, and a new one is made only by a step in which one
// side is awake. Its layers still meet, or prepareManifolds would have emptied it.
bool PhysicsWorld::Impl::keepResting(const btCollisionObject* o0, const btCollisionObject* o1) {
    const ColliderRec* a = soleCollider(o0);
    const ColliderRec* b = soleCollider(o1);
    if (!a || !b || a == b || !a->enabled || !b->enabled) return false;
    const std::uint64_t key = a->serial < b->serial ? pairKey(*a, *b) : pairKey(*b, *a);
    const auto it = std::lower_bound(pairs.begin(), pairs.end(), key, [](const PairRec& p, std::uint64_t k) {
        return pairBefore(p.key, p.trigger, k, false);
    });
    if (it == pairs.end() || it->key != key || it->trigger || !it->resting || it->gone) return false;
    it->seen = stepCount;
    it->entering = false;
    it->announced = true;
    return true;
}

// Searches last step's pairs by bisection, which needs them sorted by pairBefore, then the new
// pairs chained from lo, and adds a record if both fail. The pointer holds only until fresh grows
// again.
PairRec* PhysicsWorld::Impl::findPair(std::uint64_t key, bool trigger, ColliderRec& lo, ColliderRec& hi) {
    const auto it = std::lower_bound(pairs.begin(), pairs.end(), key, [trigger](const PairRec& p, std::uint64_t k) {
        return pairBefore(p.key, p.trigger, k, trigger);
    });
    if (it != pairs.end() && it->key == key && it->trigger == trigger) {
        PairRec& p = *it;
        // Only the first sighting in a step resets the record; points from further manifolds of
        // the same pair are added to it.
        if (p.seen != stepCount) {
            p.seen = stepCount;
            p.points.clear();
            // A pair ended outside the step and found again begins anew.
            p.entering = p.gone;
            // endPairsOf() owes an exit only for announced pairs, and a pair that begins anew has
            // not had its enter call yet.
            p.announced = !p.gone;
            p.gone = false;
        }
        return &p;
    }
    // The chain head counts only if its stamp is from this step, so no pass over the colliders is
    // needed to reset it. With new pairs at 0 and 3 for one lo, the walk goes 3, 0, -1.
    if (lo.freshStep == stepCount) {
        for (int i = lo.freshHead; i >= 0; i = fresh[static_cast<size_t>(i)].nextFresh)
            if (fresh[static_cast<size_t>(i)].key == key && fresh[static_cast<size_t>(i)].trigger == trigger)
                return &fresh[static_cast<size_t>(i)];
    } else {
        lo.freshStep = stepCount;
        lo.freshHead = -1;
    }
    PairRec& p = fresh.emplace_back();
    p.key = key;
    p.trigger = trigger;
    p.lo = &lo;
    p.hi = &hi;
    p.seen = stepCount;
    p.entering = true;
    // Links are indexes, not pointers, because growing fresh can move its records.
    p.nextFresh = lo.freshHead;
    lo.freshHead = static_cast<int>(fresh.size() - 1);
    return &p;
}

// Splits pairs by stamp: those not seen go to exits, the others close up in order and are merged
// with the new ones. With A, B, C and B unseen, B moves to exits, C to slot 1, and the tail from
// slot 2 is erased.
void PhysicsWorld::Impl::diff() {
    exits.clear();
    size_t kept = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        PairRec& p = pairs[i];
        if (p.seen != stepCount) {
            // A pair marked gone was ended outside the step, so it is dropped without a second
            // exit.
            if (!p.gone) exits.push_back(std::move(p));
            continue;
        }
        // The test avoids moving a record onto itself, which could lose its points.
        if (kept != i) pairs[kept] = std::move(p);
        ++kept;
    }
    pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(kept), pairs.end());
    if (fresh.empty()) return;
    // Sorting makes the chain indexes meaningless; they are not read again, since the next
    // harvest() raises stepCount.
    std::sort(fresh.begin(), fresh.end(), [](const PairRec& x, const PairRec& y) { return pairBefore(x, y); });
    merged.clear();
    merged.reserve(pairs.size() + fresh.size());
    // Merging two sorted runs keeps the order that the bisection in findPair() depends on.
    std::merge(std::make_move_iterator(pairs.begin()), std::make_move_iterator(pairs.end()),
               std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()),
               std::back_inserter(merged), [](const PairRec& x, const PairRec& y) { return pairBefore(x, y); });
    pairs.swap(merged);
    merged.clear();
    fresh.clear();
}

// Enter and stay use the velocity saved before the step, as the solver has already changed the
// current one: a ball that landed at 5 may now be at 0. Without a body the velocity is zero.
Vector3 PhysicsWorld::Impl::velocityOf(const ColliderRec& r, Phase phase) const {
    if (!r.body) return Vector3(0);
    return phase == Phase::Exit ? fromBt(r.body->body->getLinearVelocity()) : r.body->stepVelocity;
}

namespace {

constexpr std::uint32_t kTriggerHooks[3] = {kHookTriggerEnter, kHookTriggerStay, kHookTriggerExit};
constexpr std::uint32_t kCollisionHooks[3] = {kHookCollisionEnter, kHookCollisionStay, kHookCollisionExit};

// The points of a solid pair as one side sees them, turned into contact points when read.
struct ContactSource {
    const std::vector<ContactRec>* points;
    bool selfIsLo;
    Collider* self;
    Collider* other;
};

void fillContacts(const void* source, std::vector<ContactPoint>& out) {
    const auto& s = *static_cast<const ContactSource*>(source);
    out.reserve(s.points->size());
    for (const ContactRec& k : *s.points)
        out.push_back({k.point, s.selfIsLo ? k.normal : -k.normal, k.separation, s.self, s.other});
}

}  // namespace

void PhysicsWorld::Impl::deliverSide(ColliderRec& self, ColliderRec& other, const PairRec& p, Phase phase, bool selfIsLo) {
    if (self.dead || other.dead) return;
    const std::uint32_t hook = (p.trigger ? kTriggerHooks : kCollisionHooks)[static_cast<int>(phase)];
    // The body a collider moves with is kept in step with attachedRigidbody() (found again
    // whenever bodies come or go or the collider moves in the hierarchy).
    SceneObject* targets[2] = {self.object, nullptr};
    if (self.body && self.body->object != self.object) targets[1] = self.body->object;
    // Objects none of whose components handle the call get none (and no Collision is made).
    if (!(targets[0]->componentHooks() & hook)) targets[0] = nullptr;
    if (targets[1] && !(targets[1]->componentHooks() & hook)) targets[1] = nullptr;
    if (!targets[0] && !targets[1]) return;
    if (p.trigger) {
        Collider& o = *other.collider;
        for (SceneObject* t : targets) {
            if (!t || other.dead) continue;
            callComponents(*t, hook, [&](Component& c) {
                if (self.dead || other.dead) return;
                if (phase == Phase::Enter)
                    c.onTriggerEnter(o);
                else if (phase == Phase::Stay)
                    c.onTriggerStay(o);
                else
                    c.onTriggerExit(o);
            });
        }
        return;
    }
    // Enter and stay calls never nest (the world does not step from inside a call); exits do,
    // and they carry no points.
    Collision exitCall;
    Collision& col = phase == Phase::Exit ? exitCall : contactCall;
    col.collider = other.collider;
    col.sceneObject = other.object;
    col.transform = other.transform;
    // A collider that moves with a body is attached to it; a static one may still sit below a
    // disabled body, which only the walk up its hierarchy finds (kept on its record).
    col.rigidbody = other.body ? other.body->rb : attachedBodyOf(other);
    col.relativeVelocity = velocityOf(other, phase) - velocityOf(self, phase);
    const ContactSource source{&p.points, selfIsLo, self.collider, other.collider};
    col.setContacts(phase == Phase::Exit ? 0 : static_cast<int>(p.points.size()), &source, &fillContacts);
    for (SceneObject* t : targets) {
        if (!t || other.dead) continue;
        callComponents(*t, hook, [&](Component& c) {
            if (self.dead || other.dead) return;
            if (phase == Phase::Enter)
                c.onCollisionEnter(col);
            else if (phase == Phase::Stay)
                c.onCollisionStay(col);
            else
                c.onCollisionExit(col);
        });
    }
    col.setContacts(0, nullptr, nullptr);
}

// The record is held by reference across user code, so pairs and exits must not grow or be erased
// while delivering is above zero.
void PhysicsWorld::Impl::deliverPair(const PairRec& p, Phase phase) {
    deliverSide(*p.lo, *p.hi, p, phase, true);
    deliverSide(*p.hi, *p.lo, p, phase, false);
}

// delivering counts nesting depth; inFrame is set only by the outermost delivery, and nested ones
// keep its value.
void PhysicsWorld::Impl::beginDelivery() {
    if (delivering++ == 0) inFrame = runtime && runtime->timeState().inFixedStep;
}

// Delivers all exits first, then enters, then stays. gone is read anew for each pair because an
// earlier handler may have ended it.
void PhysicsWorld::Impl::deliverStep() {
    beginDelivery();
    for (size_t k = 0; k < exits.size(); ++k) {
        if (exits[k].gone) continue;
        // Marked before the call, so an endPairsOf() from inside the handler does not deliver this
        // exit again.
        exits[k].gone = true;
        deliverPair(exits[k], Phase::Exit);
    }
    for (size_t k = 0; k < pairs.size(); ++k) {
        if (pairs[k].gone || !pairs[k].entering) continue;
        // Set before the call, so a handler that ends the pair during its own enter still gets the
        // matching exit.
        pairs[k].announced = true;
        deliverPair(pairs[k], Phase::Enter);
    }
    for (size_t k = 0; k < pairs.size(); ++k) {
        // A pair that entered in this step gets its first stay in the next one, when findPair()
        // has cleared entering.
        if (pairs[k].gone || pairs[k].entering) continue;
        deliverPair(pairs[k], Phase::Stay);
    }
    --delivering;
    if (delivering == 0) finishDelivery();
}

// Ends the pairs of one collider at once instead of at the next step. exits still has entries to
// handle when this runs from inside deliverStep().
void PhysicsWorld::Impl::endPairsOf(const ColliderRec& r) {
    beginDelivery();
    for (size_t k = 0; k < exits.size(); ++k) {
        if (exits[k].gone || (exits[k].lo != &r && exits[k].hi != &r)) continue;
        exits[k].gone = true;
        deliverPair(exits[k], Phase::Exit);
    }
    for (size_t k = 0; k < pairs.size(); ++k) {
        PairRec& p = pairs[k];
        if (p.gone || (p.lo != &r && p.hi != &r)) continue;
        p.gone = true;
        pairsEnded = true;
        // A pair whose enter was not delivered yet ends silently.
        if (p.announced) deliverPair(p, Phase::Exit);
    }
    // Does not call finishDelivery(): colliderDestroyed() still has records to mark and calls it
    // afterwards.
    --delivering;
}

// May run only when delivering is zero. Pairs and exits hold plain pointers to collider records,
// so they are removed before the dead records are freed; remove_if keeps the remaining pairs
// sorted.
void PhysicsWorld::Impl::finishDelivery() {
    if (pairsEnded)
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [](const PairRec& p) { return p.gone; }),
                    pairs.end());
    pairsEnded = false;
    exits.clear();
    deadColliders.clear();
    deadBodies.clear();
}

Collision& Collision::operator=(const Collision& o) {
    if (this == &o) return *this;
    collider = o.collider;
    sceneObject = o.sceneObject;
    transform = o.transform;
    rigidbody = o.rigidbody;
    relativeVelocity = o.relativeVelocity;
    contacts_ = o.contacts();
    source_ = nullptr;
    fill_ = nullptr;
    pending_ = 0;
    return *this;
}

void Collision::fillContacts() const {
    const ContactFill fill = fill_;
    fill_ = nullptr;
    contacts_.clear();
    fill(source_, contacts_);
}

}  // namespace engine
