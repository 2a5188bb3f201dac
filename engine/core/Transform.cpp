/*
 * Holds an object's local position, rotation and scale, and derives its world matrix from them on
 * demand. A change marks the transform and its descendants dirty, and updateWorld() later
 * recomputes just the dirty stretch of the parent chain. World-space setters convert their input
 * to local values under the parent and then go through the local setters. While the runtime's
 * journal is on, changed transforms are also listed there, each at most once. Parenting, sibling
 * order and path lookup work on the SceneObject links, and setParent() keeps those links, the
 * scene's root list, the dirty state and the activity in step.
 */
#include "engine/core/Transform.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SlotPool.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <vector>
#include <glm/gtc/matrix_inverse.hpp>

namespace engine {

Transform::Transform() : stamp_(s_clock_) {}
Transform::~Transform() = default;

namespace {

SlotPool& pool() {
    // Never destroyed: it outlives every static that may hold a transform.
    static SlotPool* p = new SlotPool(sizeof(Transform), alignof(Transform), 256);
    return *p;
}

// New and delete must give the same answer for a block, so that it goes back where it came from. A
// subclass with a different size or alignment uses the heap, since the pool's slots fit only a
// Transform.
bool pooled(std::size_t size, std::align_val_t align) {
    return kSlotPoolsOn && size == sizeof(Transform) && align == std::align_val_t{alignof(Transform)};
}

}  // namespace

void* Transform::operator new(std::size_t size, std::align_val_t align) {
    return pooled(size, align) ? pool().take() : ::operator new(size, align);
}

void Transform::operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
    if (!p) return;
    if (pooled(size, align))
        pool().give(p);
    else
        ::operator delete(p, size, align);
}

void Transform::journal() {
    // A slot of 0 or more means it is already listed. A transform without an owner is not listed.
    if (journalSlot_ >= 0 || !ownerOrNull()) return;
    if (Runtime* rt = Runtime::currentOrNull(); rt && rt->journalOn_) {
        journalSlot_ = static_cast<int>(rt->journal_.size());
        rt->journal_.push_back(this);
    }
}

void Transform::onObjectDestroyed() {
    if (journalSlot_ < 0) return;
    if (Runtime* rt = Runtime::currentOrNull();
        rt && journalSlot_ < static_cast<int>(rt->journal_.size()) && rt->journal_[journalSlot_] == this)
        rt->journal_[journalSlot_] = nullptr;
    journalSlot_ = -1;
}

// The newest stamp among this transform and its ancestors, so a moved parent shows up here without
// its descendants being stamped. The shared clock is then pushed past the result, so that a stamp
// taken later is larger: stamps 4 and 7 with the clock at 7 return 7 and leave the clock at 8.
std::uint32_t Transform::version() const noexcept {
    std::uint64_t v = stamp_;
    if (ownerOrNull())
        for (const SceneObject* o = sceneObject().parent_; o; o = o->parent_)
            v = std::max(v, o->transform_->stamp_);
    if (v >= s_clock_) s_clock_ = v + 1;
    return static_cast<std::uint32_t>(v);
}

// The costlier part of a change, with each step behind a cheap test. Descendants are marked before
// onTransformChanged() runs, so an override that reads their world values gets fresh ones.
void Transform::changedFurther() {
    if (s_journalling_ && journalSlot_ < 0) journal();
    if (extras_ & kLinked) markDescendantsDirty();
    if (extras_ & kNotifies) onTransformChanged();
}

void Transform::markDescendantsDirty() {
    const SceneObject* me = ownerOrNull();
    if (!me) return;
    // Neither parent nor children are left, so the flag is dropped and later changes skip this
    // call. setParent() sets it again on both sides of a new link.
    if (!me->parent_ && me->children_.empty()) {
        extras_ &= static_cast<std::uint8_t>(~kLinked);
        return;
    }
    // Descendants are marked (and listed in the journal) down to those already marked: their
    // own descendants are marked already. Without recursion: hierarchies may be deep.
    Runtime* rt = Runtime::currentOrNull();
    const bool journalOn = rt && rt->journalOn_;
    std::vector<SceneObject*> stack(sceneObject().children_.begin(), sceneObject().children_.end());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        Transform& t = *o->transform_;
        // While the journal is on, being dirty is not enough to stop: a dirty transform that is
        // not yet listed must still be entered, and so must those below it.
        if (t.dirty_ && (!journalOn || t.journalSlot_ >= 0)) continue;
        t.dirty_ = true;
        t.journal();
        stack.insert(stack.end(), o->children_.begin(), o->children_.end());
    }
}

void Transform::setLocalRotation(const Quaternion& q) {
    // Normalized so that rounding errors from repeated products do not build up.
    localRotation_ = glm::normalize(q);
    changed();
}
void Transform::setLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    changed();
}

void Transform::copyLocalFrom(const Transform& o) {
    localPosition_ = o.localPosition_;
    localRotation_ = o.localRotation_;
    localScale_ = o.localScale_;
    // The children stay with the object when its transform is replaced, so the new one must go on
    // marking them dirty.
    extras_ |= static_cast<std::uint8_t>(o.extras_ & kLinked);
    markDirty();
}

// Relies on a clean transform having no dirty ancestor; otherwise the walk up would stop too
// early. With A clean and its child B and grandchild C dirty, the chain is C, B; B is computed
// from A's stored matrix, then C from B's. A clean transform gives an empty chain and returns its
// stored matrix.
const Matrix4x4& Transform::updateWorld() const {
    // The dirty transforms up to the first clean ancestor, recomputed from the top down.
    static std::vector<const Transform*> chain;  // main thread only; kept to avoid allocating
    chain.clear();
    for (const Transform* t = this; t && t->dirty_; t = t->ownerOrNull() ? t->parent() : nullptr)
        chain.push_back(t);
    for (size_t i = chain.size(); i-- > 0;) {
        const Transform* t = chain[i];
        const Matrix4x4 local = math::trs(t->localPosition_, t->localRotation_, t->localScale_);
        const Transform* p = t->ownerOrNull() ? t->parent() : nullptr;
        t->world_ = p ? p->world_ * local : local;
        t->dirty_ = false;
    }
    return world_;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// Multiplies the rotations up to the root, each parent on the left. Taking them from the
// quaternions and not from the world matrix keeps scale out of the result.
Quaternion Transform::rotationUnder() const {
    Quaternion q = localRotation_;
    for (Transform* p = parent(); p; p = p->parent()) q = p->localRotation_ * q;
    return q;
}

// A product per axis that ignores rotation, so it is exact only while no rotated child sits under
// a non-uniform scale.
Vector3 Transform::lossyScaleUnder() const {
    Vector3 s = localScale_;
    for (Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
    return s;
}

// Needs a parent, which is used without a test.
void Transform::setPositionUnder(Vector3 p) {
    setLocalPosition(Vector3(parent()->worldToLocalMatrix() * Vector4(p, 1.0f)));
}

void Transform::setRotation(const Quaternion& q) {
    Transform* par = parent();
    // World rotation is parent times local, so the parent's inverse on the left gives the local
    // one.
    setLocalRotation(par ? glm::inverse(par->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vector3& p, const Quaternion& q) {
    Transform* par = parent();
    if (!par) {
        setLocalPositionAndRotation(p, q);
        return;
    }
    setLocalPositionAndRotation(Vector3(par->worldToLocalMatrix() * Vector4(p, 1.0f)),
                                glm::inverse(par->rotation()) * q);
}

Vector3 Transform::forward() const { return rotation() * math::kForward; }
Vector3 Transform::up() const { return rotation() * math::kUp; }
Vector3 Transform::right() const { return rotation() * math::kRight; }

void Transform::translate(const Vector3& d, Space space) {
    // In Self space the step is turned but not scaled, so its length is in world units even under
    // a scaled parent.
    setPosition(position() + (space == Space::Self ? transformDirection(d) : d));
}

void Transform::rotate(const Vector3& eulerDegrees, Space space) {
    const Quaternion e = math::euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    // The order matters because rotations do not commute.
    if (space == Space::Self)
        setLocalRotation(localRotation_ * e);
    else
        setRotation(e * rotation());
}

void Transform::rotate(const Vector3& axis, float degrees, Space space) {
    if (space == Space::Self)
        setLocalRotation(localRotation_ * math::angleAxis(degrees, axis));
    else
        setRotation(math::angleAxis(degrees, axis) * rotation());
}

void Transform::rotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion q = math::angleAxis(degrees, axis);
    // Turns the offset from the point and the orientation by the same rotation. At (2,0,0), half a
    // turn about the y axis around (1,0,0) ends at (0,0,0).
    setPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::lookAt(const Vector3& target, const Vector3& worldUp) {
    const Vector3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it was.
    if (math::sqrMagnitude(d) < 1e-12f) return;
    setRotation(math::lookRotation(d, worldUp));
}

Vector3 Transform::transformPoint(const Vector3& p) const {
    // w = 1 lets the translation apply; transformVector() uses w = 0, which leaves rotation and
    // scale only. transformDirection() uses the rotation alone and so keeps the length.
    return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}
Vector3 Transform::inverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}
Vector3 Transform::transformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::inverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
Vector3 Transform::transformVector(const Vector3& v) const {
    return Vector3(localToWorldMatrix() * Vector4(v, 0.0f));
}
Vector3 Transform::inverseTransformVector(const Vector3& v) const {
    return Vector3(worldToLocalMatrix() * Vector4(v, 0.0f));
}

void Transform::setParent(Transform* parentT, bool worldPositionStays) {
    SceneObject& me = sceneObject();
    SceneObject* newP = parentT ? &parentT->sceneObject() : nullptr;
    if (newP && (newP->isDestroyed() || newP->destroying_))
        throw std::logic_error(fmt::format(
            "[Transform::setParent] '{0}' cannot become a child of '{1}': that object is destroyed or "
            "being destroyed; choose a live parent (or make the child before destroying the parent)",
            me.name(), newP->name()));
    if (me.isDestroyed() || me.destroying_)
        throw std::logic_error(fmt::format(
            "[Transform::setParent] '{0}' is destroyed or being destroyed and cannot be moved; "
            "instantiate a new object instead",
            me.name()));
    if (newP == me.parent_) return;
    // Only an object with children can be made a child of its own descendant.
    bool cycle = newP == &me;
    if (!cycle && !me.children_.empty())
        for (SceneObject* a = newP; a; a = a->parent_) cycle = cycle || a == &me;
    if (cycle) {
        Log::error("[Transform::setParent] an object cannot become a child of itself or of its descendants");
        return;
    }
    // Read before the links change, since afterwards these would be computed under the new parent.
    const Vector3 wp = position();
    const Quaternion wr = rotation();
    const Vector3 ws = lossyScale();

    // Leaves the old list first, either the parent's children or the scene's roots, so that the
    // object never stands in two owning lists.
    if (me.parent_) {
        auto& sib = me.parent_->children_;
        auto it = std::find(sib.rbegin(), sib.rend(), &me);
        if (it != sib.rend()) sib.erase(std::next(it).base());
    } else if (me.scene_) {
        me.scene_->removeRoot(&me);
    }
    me.parent_ = newP;
    ++s_parentChanges_;
    if (newP) {
        newP->children_.push_back(&me);
        // Both ends are flagged, so that a change of the parent reaches this object and a change
        // of this object reaches its own children.
        extras_ |= kLinked;
        newP->transform_->extras_ |= kLinked;
        // A new parent in another scene takes the whole subtree along.
        if (newP->scene_ != me.scene_) me.setSceneRecursive(newP->scene_);
    } else if (me.scene_) {
        me.scene_->addRoot(&me);
    }
    dirty_ = false;
    markDirty();
    if (worldPositionStays) {
        // Expresses the old world placement under the new parent. World position (5,0,0) under an
        // unrotated, unscaled parent at (2,0,0) becomes local (3,0,0).
        if (newP) {
            Transform& pt = newP->transform();
            localPosition_ = Vector3(pt.worldToLocalMatrix() * Vector4(wp, 1.0f));
            localRotation_ = glm::normalize(glm::inverse(pt.rotation()) * wr);
            const Vector3 ps = pt.lossyScale();
            // World scale 6 under a parent scale of 2 gives 3. An axis the parent has flattened to
            // 0 cannot be restored and gets 0, which avoids a division by zero.
            localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                                  ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
        markDirty();
    }
    onParentChanged(worldPositionStays);
    // Comes last because it may run hooks, which then find the links and the placement final.
    me.updateActiveInHierarchy(newP ? newP->activeInHierarchy_ : (me.scene_ && me.scene_->isLoaded()));
}

int Transform::childCount() const noexcept { return static_cast<int>(sceneObject().children_.size()); }

Transform* Transform::getChild(int index) const {
    auto& c = sceneObject().children_;
    if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
    return c[index]->transform_;
}

int Transform::siblingIndex() const {
    const SceneObject& me = sceneObject();
    // With neither parent nor scene it searches its own children, where it cannot be, and so
    // returns 0.
    const auto& list = me.parent_ ? me.parent_->children_ : (me.scene_ ? me.scene_->roots() : me.children_);
    auto it = std::find(list.begin(), list.end(), &me);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::setSiblingIndex(int index) {
    SceneObject& me = sceneObject();
    std::vector<SceneObject*>* list =
        me.parent_ ? &me.parent_->children_ : (me.scene_ ? &me.scene_->roots() : nullptr);
    if (!list) return;
    // Taken out before the index is clamped, so the index counts the others only: in [A, B, C],
    // moving A to 2 or to 9 gives [B, C, A]. Root slots are not renumbered here, which is one
    // reason removeRoot() checks the slot it was given.
    list->erase(std::remove(list->begin(), list->end(), &me), list->end());
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, &me);
}

// Follows names separated by slashes, one level of children for each part: "arm/hand" looks for
// arm here, then for hand below it. The first live child with a matching name is taken and there
// is no way back, so a later sibling of the same name is not tried. An empty path returns this
// transform.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (SceneObject* c : cur->sceneObject().children_)
            if (c->name() == part && !c->isDestroyed()) {
                next = c->transform_;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

// The walk starts at this transform itself, so it counts as a child of itself.
bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &other) return true;
    return false;
}

Transform& Transform::root() const { return *sceneObject().root()->transform_; }

void Transform::detachChildren() {
    // A copy, because each setParent() call removes an entry from the list.
    auto kids = sceneObject().children_;
    for (SceneObject* c : kids) c->transform().setParent(nullptr, true);
}

}  // namespace engine
