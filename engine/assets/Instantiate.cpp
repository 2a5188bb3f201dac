/*
 * Clones an object by writing its tree to an in-memory document and building new objects from it.
 * The copy is made and filled in the prototype scene, and only then parented or moved to the
 * active scene, so it does not enter a running scene half-built.
 */
#include "engine/assets/Instantiate.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneDocument.h"
#include "engine/core/CoreAccess.h"
#include "engine/core/Runtime.h"

#include <stdexcept>

namespace engine {

namespace {
// Gives exactly one root, because write leaves out the parent link of the object it starts from,
// even when that object has a parent.
SceneObject& cloneInto(const SceneObject& original) {
    if (original.isDestroyed())
        throw std::logic_error("[engine::instantiate] the original has been destroyed");
    AssetDatabase& db = AssetDatabase::current();
    SceneDocument doc = SceneDocument::forClone(SceneDocument::write(original),
                                                "instantiate of '" + original.name() + "'");
    std::vector<SceneObject*> roots;
    try {
        roots = doc.createObjects(db.prototypes(), false);
        doc.applyFields();
    } catch (...) {
        // A failed clone must not stay behind among the prototypes.
        for (SceneObject* r : doc.createdRoots()) CoreAccess::destroyPrototype(*r);
        throw;
    }
    SceneObject& clone = *roots.at(0);
    clone.setName(original.name() + "(Clone)");
    return clone;
}
}  // namespace

SceneObject& instantiate(const SceneObject& original, Transform* parent, bool worldPositionStays) {
    SceneObject& clone = cloneInto(original);
    if (parent) {
        clone.transform().setParent(parent, worldPositionStays);
    } else {
        Runtime& rt = Runtime::current();
        // A root clone needs a scene to enter, so one is created when none is active.
        if (!rt.activeScene()) rt.createScene("Untitled");
        clone.moveToScene(*rt.activeScene());
    }
    return clone;
}

SceneObject& instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent) {
    SceneObject& clone = cloneInto(original);
    // Placed before it enters the scene, so its awake already sees the final pose.
    if (parent) {
        // Turns the world pose into the parent's space. With an unrotated, unscaled parent at (10,
        // 0, 0), position (12, 0, 0) becomes local (2, 0, 0). The 1.0f in the fourth component
        // makes the matrix apply its translation.
        const Matrix4x4 inv = parent->worldToLocalMatrix();
        clone.transform().setLocalPositionAndRotation(Vector3(inv * Vector4(position, 1.0f)),
                                                      glm::inverse(parent->rotation()) * rotation);
        // Passing false keeps the local values just computed.
        clone.transform().setParent(parent, false);
    } else {
        clone.transform().setLocalPositionAndRotation(position, rotation);
        Runtime& rt = Runtime::current();
        if (!rt.activeScene()) rt.createScene("Untitled");
        clone.moveToScene(*rt.activeScene());
    }
    return clone;
}

}  // namespace engine
