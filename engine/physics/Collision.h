#pragma once
// What onCollisionEnter/Stay/Exit receive: the other side of a contact. Valid only during the
// call; keep Refs, not the pointers, for later.

#include "engine/physics/ContactPoint.h"

#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

struct Collision {
    Collider* collider = nullptr;        // the other collider
    SceneObject* sceneObject = nullptr;  // its object
    Transform* transform = nullptr;      // its object's transform
    Rigidbody* rigidbody = nullptr;      // the body it is attached to, or nullptr (static)
    // Velocity of the other body minus this one's, as they met (at the start of the step);
    // for exits, at the end of the step.
    Vector3 relativeVelocity{0};

    Collision() = default;
    // A copy holds the points themselves (the world's record of them lasts only for the call).
    Collision(const Collision& o) : Collision() { *this = o; }
    Collision& operator=(const Collision& o);

    // The contact points (empty for exits). They are made when first read: a handler that only
    // looks at the other side costs nothing for them.
    [[nodiscard]] const std::vector<ContactPoint>& contacts() const {
        if (fill_) fillContacts();
        return contacts_;
    }
    [[nodiscard]] int contactCount() const noexcept { return fill_ ? pending_ : static_cast<int>(contacts_.size()); }
    [[nodiscard]] const ContactPoint& getContact(int index) const {
        return contacts().at(static_cast<size_t>(index));
    }

    // Set by the physics world: `count` points that `fill(source, out)` appends when they are read.
    using ContactFill = void (*)(const void* source, std::vector<ContactPoint>& out);
    void setContacts(int count, const void* source, ContactFill fill) noexcept {
        contacts_.clear();
        pending_ = count;
        source_ = source;
        fill_ = count > 0 ? fill : nullptr;
    }

private:
    void fillContacts() const;

    mutable std::vector<ContactPoint> contacts_;  // storage kept from call to call
    mutable const void* source_ = nullptr;
    mutable ContactFill fill_ = nullptr;
    mutable int pending_ = 0;
};

}  // namespace engine
