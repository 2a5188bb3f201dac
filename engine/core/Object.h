#pragma once
// Base of every engine object: an instance identifier, a name, and the liveness cell that
// weak references (Ref<T>) read. An object is "destroyed" from the moment destruction takes
// effect; its memory is released later, at a point where no engine call is on the stack.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

using InstanceId = std::int32_t;

class Object;
class ObjectTable;

namespace detail {
// Shared between an object and every Ref to it; `target` is cleared when the object is destroyed.
struct Liveness {
    Object* target = nullptr;
};
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    [[nodiscard]] InstanceId instanceId() const noexcept { return id_; }
    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // True once destruction has taken effect (destroyImmediate, or the end of the frame after destroy).
    [[nodiscard]] bool isDestroyed() const noexcept { return liveness_->target == nullptr; }
    // True between destroy() and the moment it takes effect.
    [[nodiscard]] bool isPendingDestroy() const noexcept { return pendingDestroy_; }

    // The registered type name (the class name), or "Object" for unregistered types.
    [[nodiscard]] std::string_view typeName() const;

    [[nodiscard]] const std::shared_ptr<detail::Liveness>& liveness() const noexcept { return liveness_; }

    // The live object with this identifier in the current runtime, or nullptr. Run-time
    // identifiers (negative) name one object of one runtime: a stale one never names a newer
    // object. Authored identifiers (positive) name the same authored object at every launch.
    [[nodiscard]] static Object* findById(InstanceId id);

    // Gives an authored object the identifier its file assigns it (> 0); when that identifier is
    // in use by another live object the object keeps its fresh one. Returns whether the id was taken.
    bool assignStableId(InstanceId id);

    std::string toString() const;

protected:
    // Called once when destruction takes effect, before the liveness cell is cleared.
    virtual void onObjectDestroyed() {}

private:
    friend class Runtime;
    friend class SceneObject;
    friend class ObjectTable;
    friend class CoreAccess;
    friend void destroy(Object*, float);
    friend void destroyImmediate(Object*);
    void markDestroyed();

    ObjectTable* table_ = nullptr;  // the identity table of the runtime it was made in
    InstanceId id_;
    std::string name_;
    std::shared_ptr<detail::Liveness> liveness_;
    bool pendingDestroy_ = false;
};

// Destroys `obj` at the end of the current frame, or `delaySeconds` of scaled time later.
// Destroying a scene object destroys its components and children; destroying a component
// removes it from its object. Calling it on nullptr or on a destroyed object does nothing.
void destroy(Object* obj, float delaySeconds = 0.0f);
inline void destroy(Object& obj, float delaySeconds = 0.0f) { destroy(&obj, delaySeconds); }
// Destroys `obj` at once: it receives no further engine calls and every Ref to it reads empty.
void destroyImmediate(Object* obj);
inline void destroyImmediate(Object& obj) { destroyImmediate(&obj); }

}  // namespace engine
