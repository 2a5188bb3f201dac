// Contact-pair tracking: the pairs of each step are gathered from Bullet's manifolds, compared
// with the last step's (enter, stay, exit), and delivered to the components of both objects.
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

void PhysicsWorld::Impl::prepareManifolds() {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (((a->getCollisionFlags() | b->getCollisionFlags()) &
             btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
            (a->isActive() || b->isActive())) {
            m->clearManifold();
            continue;
        }
        const btManifoldPoint& p = m->getContactPoint(0);
        const ColliderRec* ra = resolve(a, p.m_index0);
        const ColliderRec* rb = resolve(b, p.m_index1);
        if (ra && rb && !layersMeet(*ra, *rb)) m->clearManifold();
    }
}

bool PhysicsWorld::Impl::pairAllowed(const ColliderRec& a, const ColliderRec& b, bool trigger) {
    if (!layersMeet(a, b)) return false;
    if (!a.body && !b.body) return false;
    if (a.body && a.body == b.body) return false;
    if (!trigger && !(a.body && !a.body->kinematic) && !(b.body && !b.body->kinematic)) return false;
    return true;
}

void PhysicsWorld::Impl::harvest() {
    raw.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const bool trigger = ((o0->getCollisionFlags() | o1->getCollisionFlags()) &
                              btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
        const float limit = trigger ? 0.0f : kContactOffset;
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
            const Vector3 normal = fromBt(p.m_normalWorldOnB);  // points toward o0
            raw.push_back({pairKey(*lo, *hi), trigger, lo, hi,
                           (fromBt(p.getPositionWorldOnA()) + fromBt(p.getPositionWorldOnB())) * 0.5f,
                           aLo ? normal : -normal, p.getDistance(),
                           static_cast<std::uint32_t>(raw.size())});
        }
    }
    // A plain sort with the harvesting order as the last key: stable without stable_sort's buffer.
    std::sort(raw.begin(), raw.end(), [](const ContactRec& x, const ContactRec& y) {
        if (x.key != y.key || x.trigger != y.trigger)
            return pairBefore(x.key, x.trigger, y.key, y.trigger);
        return x.seq < y.seq;
    });
    nextPairs.clear();
    nextContacts.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        const ContactRec& c = raw[i];
        if (nextPairs.empty() || nextPairs.back().key != c.key || nextPairs.back().trigger != c.trigger) {
            PairRec p;
            p.key = c.key;
            p.trigger = c.trigger;
            p.lo = c.lo;
            p.hi = c.hi;
            p.firstContact = static_cast<int>(nextContacts.size());
            nextPairs.push_back(p);
        }
        nextContacts.push_back(c);
        ++nextPairs.back().contactCount;
    }
}

void PhysicsWorld::Impl::diff() {
    exits.clear();
    size_t i = 0, j = 0;
    while (i < pairs.size() || j < nextPairs.size()) {
        if (j == nextPairs.size() ||
            (i < pairs.size() &&
             pairBefore(pairs[i].key, pairs[i].trigger, nextPairs[j].key, nextPairs[j].trigger))) {
            if (!pairs[i].gone) exits.push_back(pairs[i]);
            ++i;
        } else if (i == pairs.size() ||
                   pairBefore(nextPairs[j].key, nextPairs[j].trigger, pairs[i].key, pairs[i].trigger)) {
            nextPairs[j].entering = true;
            ++j;
        } else {
            nextPairs[j].entering = pairs[i].gone;
            nextPairs[j].announced = !pairs[i].gone;
            ++i;
            ++j;
        }
    }
    pairs.swap(nextPairs);
    contacts.swap(nextContacts);
}

Vector3 PhysicsWorld::Impl::velocityOf(const ColliderRec& r, Phase phase) const {
    if (!r.body) return Vector3(0);
    return phase == Phase::Exit ? fromBt(r.body->body->getLinearVelocity()) : r.body->stepVelocity;
}

void PhysicsWorld::Impl::deliverSide(ColliderRec& self, ColliderRec& other, const PairRec& p, Phase phase, bool selfIsLo) {
    if (self.dead || other.dead) return;
    // The body a collider moves with is kept in step with attachedRigidbody() (found again
    // whenever bodies come or go or the collider moves in the hierarchy).
    SceneObject* targets[2] = {self.object, nullptr};
    if (self.body && self.body->object != self.object) targets[1] = self.body->object;
    if (p.trigger) {
        Collider& o = *other.collider;
        for (SceneObject* t : targets) {
            if (!t || other.dead) continue;
            callComponents(*t, [&](Component& c) {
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
    Collision col;
    col.collider = other.collider;
    col.sceneObject = other.object;
    col.transform = other.transform;
    col.rigidbody = other.collider->attachedRigidbody();
    col.relativeVelocity = velocityOf(other, phase) - velocityOf(self, phase);
    if (phase != Phase::Exit) {
        col.contacts.reserve(static_cast<size_t>(p.contactCount));
        for (int i = 0; i < p.contactCount; ++i) {
            const ContactRec& k = contacts[static_cast<size_t>(p.firstContact + i)];
            col.contacts.push_back(
                {k.point, selfIsLo ? k.normal : -k.normal, k.separation, self.collider, other.collider});
        }
    }
    for (SceneObject* t : targets) {
        if (!t || other.dead) continue;
        callComponents(*t, [&](Component& c) {
            if (self.dead || other.dead) return;
            if (phase == Phase::Enter)
                c.onCollisionEnter(col);
            else if (phase == Phase::Stay)
                c.onCollisionStay(col);
            else
                c.onCollisionExit(col);
        });
    }
}

void PhysicsWorld::Impl::deliverPair(const PairRec& p, Phase phase) {
    deliverSide(*p.lo, *p.hi, p, phase, true);
    deliverSide(*p.hi, *p.lo, p, phase, false);
}

void PhysicsWorld::Impl::deliverStep() {
    ++delivering;
    for (size_t k = 0; k < exits.size(); ++k) {
        if (exits[k].gone) continue;
        exits[k].gone = true;
        deliverPair(exits[k], Phase::Exit);
    }
    for (size_t k = 0; k < pairs.size(); ++k) {
        if (pairs[k].gone || !pairs[k].entering) continue;
        pairs[k].announced = true;
        deliverPair(pairs[k], Phase::Enter);
    }
    for (size_t k = 0; k < pairs.size(); ++k) {
        if (pairs[k].gone || pairs[k].entering) continue;
        deliverPair(pairs[k], Phase::Stay);
    }
    --delivering;
    if (delivering == 0) finishDelivery();
}

void PhysicsWorld::Impl::endPairsOf(const ColliderRec& r) {
    ++delivering;
    for (size_t k = 0; k < exits.size(); ++k) {
        if (exits[k].gone || (exits[k].lo != &r && exits[k].hi != &r)) continue;
        exits[k].gone = true;
        deliverPair(exits[k], Phase::Exit);
    }
    for (size_t k = 0; k < pairs.size(); ++k) {
        PairRec& p = pairs[k];
        if (p.gone || (p.lo != &r && p.hi != &r)) continue;
        p.gone = true;
        if (p.announced) deliverPair(p, Phase::Exit);
    }
    --delivering;
}

void PhysicsWorld::Impl::finishDelivery() {
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [](const PairRec& p) { return p.gone; }),
                pairs.end());
    exits.clear();
    deadColliders.clear();
    deadBodies.clear();
}

}  // namespace engine
