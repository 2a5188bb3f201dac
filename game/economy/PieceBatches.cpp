/*
 * Merges the meshes of pieces that stand still into one mesh per material, and hands single pieces
 * back to their own renderers when they have to move. settle() and lift() only edit the piece
 * lists and mark batches dirty; apply() then rebuilds each dirty batch from scratch. The parent
 * has to be set before the first apply(), since batch objects are created under it. References to
 * pieces may go empty when a piece is destroyed, and such entries are dropped at the next rebuild
 * of their batch.
 */
#include "game/economy/PieceBatches.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cstdint>

namespace {

engine::MeshRenderer* rendererOf(const engine::Transform& piece) {
    return piece.getComponent<engine::MeshRenderer>();
}

const engine::Mesh* meshOf(const engine::Transform& piece) {
    const auto* filter = piece.getComponent<engine::MeshFilter>();
    return filter ? filter->sharedMesh() : nullptr;
}

}  // namespace

void PieceBatches::setParent(engine::Transform& parent) { parent_.reset(&parent); }

// The returned reference points into batches_, so it holds only until another batch is added.
PieceBatches::Batch& PieceBatches::batchFor(const engine::Material* material) {
    for (Batch& b : batches_)
        if (b.material == material) return b;
    return batches_.emplace_back(Batch{material, {}, {}, false});
}

// True from settle() on, even before apply() has built the mesh that contains the piece.
bool PieceBatches::settled(const engine::Transform& piece) const {
    for (const Batch& b : batches_)
        for (const auto& ref : b.pieces)
            if (ref.get() == &piece) return true;
    return false;
}

std::vector<engine::SceneObject*> PieceBatches::batchObjects() const {
    std::vector<engine::SceneObject*> out;
    for (const Batch& b : batches_)
        if (engine::SceneObject* o = b.object.get()) out.push_back(o);
    return out;
}

void PieceBatches::settle(engine::Transform& piece) {
    engine::MeshRenderer* renderer = rendererOf(piece);
    if (!renderer || !meshOf(piece)) return;  // nothing to draw: it stays as it is
    // Taking the piece out of its old batch first keeps it in one batch at most, also when it is
    // settled twice or its material has changed. Its own renderer stays on until rebuild() has put
    // it in the mesh, so it is never left undrawn in between.
    lift(piece);
    Batch& b = batchFor(renderer->sharedMaterial());
    b.pieces.emplace_back(&piece);
    b.dirty = true;
}

void PieceBatches::lift(engine::Transform& piece) {
    for (Batch& b : batches_) {
        const auto at = std::find_if(b.pieces.begin(), b.pieces.end(),
                                     [&](const engine::Ref<engine::Transform>& r) { return r.get() == &piece; });
        if (at == b.pieces.end()) continue;
        b.pieces.erase(at);
        b.dirty = true;
    }
    // The old batch mesh still contains the piece until apply(), so call that before the piece
    // starts to move, or a copy stays behind at the old place.
    if (engine::MeshRenderer* r = rendererOf(piece)) r->setEnabled(true);
}

void PieceBatches::apply() {
    for (Batch& b : batches_)
        if (b.dirty) rebuild(b);
}

void PieceBatches::rebuild(Batch& batch) {
    batch.dirty = false;
    engine::Transform* parent = parent_.get();
    if (!parent) return;
    engine::SceneObject* object = batch.object.get();
    // The first living piece lends the batch its material, shadow settings and sorting order.
    const engine::MeshRenderer* model = nullptr;
    for (const auto& ref : batch.pieces)
        if (const engine::Transform* t = ref.get()) model = model ? model : rendererOf(*t);
    if (!object) {
        if (!model) return;  // no batch object until there is something to draw
        object = &parent->sceneObject().scene()->createObject("Pieces (batched)");
        object->transform().setParent(parent, false);
        object->setLayer(parent->sceneObject().layer());
        object->addComponent<engine::MeshFilter>();
        object->addComponent<engine::MeshRenderer>();
        batch.object.reset(object);
    }
    auto* filter = object->getComponent<engine::MeshFilter>();
    auto* renderer = object->getComponent<engine::MeshRenderer>();
    if (!filter || !renderer) return;

    std::vector<engine::Vector3> vertices, normals;
    std::vector<engine::Vector2> uvs;
    std::vector<engine::Color> colors;
    std::vector<std::uint32_t> indices;
    // A merged attribute array must be empty or have one entry per vertex. If one mesh has uvs or
    // colours, the meshes without them are filled up below with zero uvs or white.
    bool anyUvs = false, anyColors = false;
    for (const auto& ref : batch.pieces)
        if (const engine::Transform* t = ref.get())
            if (const engine::Mesh* m = meshOf(*t)) {
                anyUvs = anyUvs || !m->uvs().empty();
                anyColors = anyColors || !m->colors().empty();
            }
    const engine::Matrix4x4 toBatch = object->transform().worldToLocalMatrix();
    std::vector<engine::Ref<engine::Transform>> kept;
    for (const auto& ref : batch.pieces) {
        engine::Transform* t = ref.get();
        const engine::Mesh* m = t ? meshOf(*t) : nullptr;
        if (!m) continue;  // gone since it settled
        kept.push_back(ref);
        const engine::Matrix4x4 local = toBatch * t->localToWorldMatrix();
        // The inverse transpose keeps normals perpendicular under uneven scale. With x scaled by
        // 2, the tangent (1,-1,0) becomes (2,-1,0) and the normal (1,1,0) becomes (0.5,1,0); their
        // dot product is still 0.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(local)));
        // Indices count from the piece's own first vertex: after a piece of 24 vertices, index 3
        // of the next one becomes 27.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        const int n = m->vertexCount();
        for (int i = 0; i < n; ++i) {
            vertices.push_back(engine::Vector3(local * engine::Vector4(m->vertices()[i], 1.0f)));
            if (static_cast<int>(m->normals().size()) == n)
                normals.push_back(glm::normalize(normalMatrix * m->normals()[i]));
            else
                normals.emplace_back(0, 1, 0);
            if (anyUvs) uvs.push_back(static_cast<int>(m->uvs().size()) == n ? m->uvs()[i] : engine::Vector2(0));
            if (anyColors)
                colors.push_back(static_cast<int>(m->colors().size()) == n ? m->colors()[i] : engine::Color::white());
        }
        for (std::uint32_t index : m->indices()) indices.push_back(base + index);
        if (engine::MeshRenderer* own = rendererOf(*t)) own->setEnabled(false);
    }
    batch.pieces = std::move(kept);

    engine::Mesh& mesh = filter->mesh();
    mesh.clear();
    mesh.setVertices(std::move(vertices));
    mesh.setNormals(std::move(normals));
    mesh.setUvs(std::move(uvs));
    mesh.setColors(std::move(colors));
    mesh.setIndices(std::move(indices));
    if (model) {
        renderer->setSharedMaterial(model->sharedMaterial());
        renderer->shadowCastingMode = model->shadowCastingMode;
        renderer->receiveShadows = model->receiveShadows;
        renderer->sortingOrder = model->sortingOrder;
    }
    // An emptied batch keeps its object with a cleared mesh and its renderer off, ready for the
    // next piece of that material.
    renderer->setEnabled(!batch.pieces.empty());
}
