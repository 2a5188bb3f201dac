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
    std::vector<ContactPoint> contacts;  // empty for exits

    [[nodiscard]] int contactCount() const noexcept { return static_cast<int>(contacts.size()); }
    [[nodiscard]] const ContactPoint& getContact(int index) const {
        return contacts.at(static_cast<size_t>(index));
    }
};

}  // namespace engine
