#pragma once
// Draws the settled pieces of a level's body as one mesh per material (in practice two: the closed
// pieces' darker skin and the open pieces' skin) rather than one draw per piece. A piece that
// moves (the opening at level start, a paid piece's rise and bounce) is drawn by its own renderer
// until it settles again. Each piece keeps its object, collider, material and children: only its
// renderer is switched off while a batch draws it.
//
// A batch's mesh is the pieces' meshes carried into the batch object's space as they stand when the
// batch is rebuilt, so a piece must not move while it is settled.

#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class Material;
class SceneObject;
class Transform;
}  // namespace engine

class PieceBatches {
public:
    // The batch objects are made as children of `parent` (the body), on its layer, when first needed.
    void setParent(engine::Transform& parent);

    // `piece` is drawn by the batch of its renderer's current material from the next apply().
    void settle(engine::Transform& piece);
    // `piece` is drawn by its own renderer again, at once; its batch loses it at the next apply().
    void lift(engine::Transform& piece);
    // Rebuilds the batches that gained or lost a piece.
    void apply();

    // Whether a batch draws `piece`.
    [[nodiscard]] bool settled(const engine::Transform& piece) const;
    // The batch objects (one per material in use so far).
    [[nodiscard]] std::vector<engine::SceneObject*> batchObjects() const;

private:
    struct Batch {
        const engine::Material* material = nullptr;
        engine::Ref<engine::SceneObject> object;
        std::vector<engine::Ref<engine::Transform>> pieces;
        bool dirty = false;
    };
    Batch& batchFor(const engine::Material* material);
    void rebuild(Batch& batch);

    engine::Ref<engine::Transform> parent_;
    std::vector<Batch> batches_;
};
