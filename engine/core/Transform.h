#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the conversions
// between local and world space. Left-handed, Y up; Euler angles in degrees.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

namespace engine {

enum class Space { World, Self };

class Transform : public Component {
public:
    Transform();
    ~Transform() override;

    [[nodiscard]] const Vector3& localPosition() const noexcept { return localPosition_; }
    [[nodiscard]] const Quaternion& localRotation() const noexcept { return localRotation_; }
    [[nodiscard]] const Vector3& localScale() const noexcept { return localScale_; }
    // The writes and the reads of a transform without a parent are inline: they are what tweens,
    // movers and the physics mirror do every frame.
    void setLocalPosition(Vector3 p) {
        localPosition_ = p;
        changed();
    }
    void setLocalRotation(const Quaternion& q);
    void setLocalScale(Vector3 s) {
        localScale_ = s;
        changed();
    }
    [[nodiscard]] Vector3 localEulerAngles() const { return math::eulerAngles(localRotation_); }
    void setLocalEulerAngles(const Vector3& degrees) { setLocalRotation(math::euler(degrees)); }
    void setLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    [[nodiscard]] Vector3 position() const { return Vector3(localToWorldMatrix()[3]); }
    [[nodiscard]] Quaternion rotation() const { return hasParent() ? rotationUnder() : localRotation_; }
    [[nodiscard]] Vector3 lossyScale() const { return hasParent() ? lossyScaleUnder() : localScale_; }
    void setPosition(Vector3 p) {
        if (hasParent())
            setPositionUnder(p);
        else
            setLocalPosition(p);
    }
    void setRotation(const Quaternion& q);
    void setPositionAndRotation(const Vector3& p, const Quaternion& q);
    [[nodiscard]] Vector3 eulerAngles() const { return math::eulerAngles(rotation()); }
    void setEulerAngles(const Vector3& degrees) { setRotation(math::euler(degrees)); }

    [[nodiscard]] Vector3 forward() const;
    [[nodiscard]] Vector3 up() const;
    [[nodiscard]] Vector3 right() const;
    void setForward(const Vector3& f) { setRotation(math::lookRotation(f, math::kUp)); }

    void translate(const Vector3& delta, Space space = Space::Self);
    void rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void rotate(const Vector3& axis, float degrees, Space space = Space::Self);
    void rotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void lookAt(const Vector3& worldPosition, const Vector3& worldUp = math::kUp);
    void lookAt(const Transform& target, const Vector3& worldUp = math::kUp) {
        lookAt(target.position(), worldUp);
    }

    [[nodiscard]] Vector3 transformPoint(const Vector3& p) const;
    [[nodiscard]] Vector3 inverseTransformPoint(const Vector3& p) const;
    [[nodiscard]] Vector3 transformDirection(const Vector3& d) const;  // rotation only
    [[nodiscard]] Vector3 inverseTransformDirection(const Vector3& d) const;
    [[nodiscard]] Vector3 transformVector(const Vector3& v) const;  // rotation and scale
    [[nodiscard]] Vector3 inverseTransformVector(const Vector3& v) const;
    [[nodiscard]] const Matrix4x4& localToWorldMatrix() const { return dirty_ ? updateWorld() : world_; }
    [[nodiscard]] Matrix4x4 worldToLocalMatrix() const;

    // Hierarchy.
    [[nodiscard]] Transform* parent() const noexcept {
        const SceneObject* p = sceneObject().parent_;
        return p ? p->transform_ : nullptr;
    }
    // Re-parents under `parent` (nullptr: scene root). With `worldPositionStays` the world
    // placement is kept; otherwise the local values are kept.
    void setParent(Transform* parent, bool worldPositionStays = true);
    [[nodiscard]] int childCount() const noexcept;
    [[nodiscard]] Transform* getChild(int index) const;
    [[nodiscard]] int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling() { setSiblingIndex(1 << 30); }
    // Child by name; a path "a/b" walks down.
    [[nodiscard]] Transform* find(std::string_view path) const;
    [[nodiscard]] bool isChildOf(const Transform& other) const;
    [[nodiscard]] Transform& root() const;
    void detachChildren();

    // Changes whenever this transform's world placement may have changed (own or a parent's).
    // Costs a walk up to the root.
    [[nodiscard]] std::uint32_t version() const noexcept;
    // Counts re-parentings of any object: what was found by walking up a hierarchy holds while
    // this stays the same.
    [[nodiscard]] static std::uint32_t parentChanges() noexcept { return s_parentChanges_; }
    bool canBeDisabled() const override { return false; }

    // Plain transforms come from a pool of their own, one after the other in memory in the order
    // they were made, so that a loop over the transforms of many objects walks memory forwards
    // instead of hopping between the objects' other allocations. Subclasses use the usual heap.
    static void* operator new(std::size_t size, std::align_val_t align);
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept;

protected:
    // Called after the local values changed (subclasses lay themselves out).
    virtual void onTransformChanged() {}
    // Called after a re-parenting; `worldPositionStays` tells which placement was kept.
    virtual void onParentChanged(bool /*worldPositionStays*/) { onTransformChanged(); }
    friend class SceneObject;
    void copyLocalFrom(const Transform& other);

    void onObjectDestroyed() override;

private:
    friend class Runtime;
    friend class CoreAccess;
    [[nodiscard]] bool hasParent() const noexcept {
        return (extras_ & kLinked) && ownerOrNull() && ownerOrNull()->parent_;
    }
    // After a change of the local values: markDirty, then the change hook.
    void changed() {
        stamp_ = s_clock_;
        dirty_ = true;
        if (extras_ | s_journalling_) changedFurther();
    }
    void changedFurther();
    // A new stamp, dirty, listed in the journal, and the same for the descendants.
    void markDirty() {
        stamp_ = s_clock_;
        dirty_ = true;
        if (s_journalling_ && journalSlot_ < 0) journal();
        if (extras_ & kLinked) markDescendantsDirty();
    }
    // Also clears kLinked once the object has neither a parent nor children.
    void markDescendantsDirty();
    void journal();
    const Matrix4x4& updateWorld() const;
    Quaternion rotationUnder() const;
    Vector3 lossyScaleUnder() const;
    void setPositionUnder(Vector3 p);

    // A transform's version is the newest stamp on its way to the root. A change stamps the clock
    // as it is, and reading a version moves the clock past it: changes between two reads share a
    // stamp, but every change after a read shows as a new version. (So a write does not wait on
    // the previous write's increment.)
    static inline std::uint64_t s_clock_ = 1;
    // Set once any runtime keeps a journal, so that writes skip the journal check until then.
    static inline bool s_journalling_ = false;
    static inline std::uint32_t s_parentChanges_ = 0;

    // What every write touches, on a cache line of its own: the position, then the bookkeeping.
    alignas(64) Vector3 localPosition_{0};
    std::uint64_t stamp_;   // when its own placement or its parent last changed
    int journalSlot_ = -1;  // position in the runtime's transform journal, -1 when not in it
    // Invariant: the descendants of a dirty transform are dirty too, so marking stops at them.
    mutable bool dirty_ = true;
    // What makes a change more than a store and a stamp, tested at once by every write.
    // kLinked: the object may have a parent or children (set by every link; cleared lazily when a
    // write finds the object alone again), so writes and reads cannot skip the hierarchy.
    // kNotifies: onTransformChanged is called; not for the plain transform every object starts
    // with, whose hook does nothing (so a write need not read the object's type).
    static constexpr std::uint8_t kLinked = 1;
    static constexpr std::uint8_t kNotifies = 2;
    std::uint8_t extras_ = kNotifies;
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1};
    mutable Matrix4x4 world_{1};
};

}  // namespace engine
