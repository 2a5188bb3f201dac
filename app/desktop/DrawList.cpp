#include "app/desktop/DrawList.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <functional>

namespace desktop {

MaterialLook MaterialLook::of(const engine::Material* material) {
    MaterialLook look;
    if (!material) return look;
    look.color = material->color();
    if (material->hasFloat("_Alpha")) look.color.a *= material->getFloat("_Alpha");
    look.color.a = std::clamp(look.color.a, 0.0f, 1.0f);
    if (material->hasColor("_EmissionColor")) look.emission = material->getColor("_EmissionColor");
    look.texture = material->mainTexture();
    look.lit = material->shader().find("Unlit") == std::string::npos;
    look.queue = material->renderQueue();
    look.transparent = material->isTransparent() || look.color.a < 0.999f;
    return look;
}

size_t DrawListBuilder::GroupKeyHash::operator()(const GroupKey& k) const noexcept {
    size_t h = std::hash<const void*>()(k.mesh);
    h = h * 31 + static_cast<size_t>(k.texture);
    h = h * 31 + static_cast<size_t>(k.queue);
    return h * 4 + (k.lit ? 2u : 0u) + (k.mirrored ? 1u : 0u);
}

int DrawListBuilder::lookOf(const engine::Material* material) {
    auto [it, fresh] = lookIndex_.emplace(material, static_cast<int>(looks_.size()));
    if (!fresh) return it->second;
    const MaterialLook m = MaterialLook::of(material);
    auto [tex, newTexture] = textureIndex_.emplace(m.texture, static_cast<int>(textures_.size()));
    if (newTexture) textures_.push_back(m.texture);
    looks_.push_back(Look{{m.color.r, m.color.g, m.color.b, m.color.a},
                          {m.emission.r, m.emission.g, m.emission.b, 0.0f},
                          tex->second,
                          m.lit,
                          m.transparent,
                          m.queue});
    return it->second;
}

void DrawListBuilder::emit(const Item& it, DrawList& out) {
    const Look& look = looks_[static_cast<size_t>(it.look)];
    const std::string& texture = textures_[static_cast<size_t>(look.texture)];
    Batch* last = out.batches.empty() ? nullptr : &out.batches.back();
    const bool joins = last && last->mesh == it.mesh && last->lit == look.lit &&
                       last->mirrored == it.mirrored && last->transparent == look.transparent &&
                       last->texture == texture;
    if (!joins) {
        Batch b;
        b.mesh = it.mesh;
        b.texture = texture;
        b.lit = look.lit;
        b.transparent = look.transparent;
        b.mirrored = it.mirrored;
        b.first = static_cast<int>(out.instances.size());
        out.batches.push_back(std::move(b));
    }
    out.instances.push_back(InstanceData{it.model, look.color, look.emission});
    ++out.batches.back().count;
}

void DrawListBuilder::build(const std::vector<engine::Renderer*>& renderers, const engine::Camera& camera,
                            DrawList& out) {
    out.clear();
    looks_.clear();
    lookIndex_.clear();
    textures_.clear();
    textureIndex_.clear();
    opaque_.clear();
    transparent_.clear();
    const engine::Transform& cam = camera.transform();
    const engine::Vector3 camPos = cam.position();
    const engine::Vector3 camForward = cam.forward();

    for (engine::Renderer* r : renderers) {
        auto* mr = dynamic_cast<engine::MeshRenderer*>(r);
        if (!mr || !mr->isActiveAndEnabled()) continue;
        if (!camera.drawsLayer(mr->sceneObject().layer())) continue;
        const engine::Mesh* mesh = mr->mesh();
        if (!mesh || mesh->indices().empty()) continue;
        const int look = lookOf(mr->sharedMaterial());
        const Look& l = looks_[static_cast<size_t>(look)];
        if (l.color.a <= 0.0f) continue;  // fully faded out

        Item it;
        it.mesh = mesh;
        it.look = look;
        it.sortingOrder = mr->sortingOrder;
        it.model = mr->transform().localToWorldMatrix();
        it.mirrored = glm::determinant(glm::mat3(it.model)) < 0.0f;
        it.depth = glm::dot(engine::Vector3(it.model[3]) - camPos, camForward);
        (l.transparent ? transparent_ : opaque_).push_back(it);
    }
    out.instances.reserve(opaque_.size() + transparent_.size());

    // Opaque: grouped by batch key in one pass, groups in queue order, then as first seen.
    groupIndex_.clear();
    groups_.clear();
    for (auto& g : groupItems_) g.clear();
    for (int i = 0; i < static_cast<int>(opaque_.size()); ++i) {
        const Item& it = opaque_[static_cast<size_t>(i)];
        const Look& l = looks_[static_cast<size_t>(it.look)];
        const GroupKey key{it.mesh, l.texture, l.queue, l.lit, it.mirrored};
        auto [g, fresh] = groupIndex_.emplace(key, static_cast<int>(groups_.size()));
        if (fresh) {
            groups_.push_back(key);
            if (groupItems_.size() < groups_.size()) groupItems_.emplace_back();
        }
        groupItems_[static_cast<size_t>(g->second)].push_back(i);
    }
    order_.resize(groups_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
    std::stable_sort(order_.begin(), order_.end(),
                     [&](int a, int b) { return groups_[a].queue < groups_[b].queue; });
    for (int g : order_)
        for (int i : groupItems_[static_cast<size_t>(g)]) emit(opaque_[static_cast<size_t>(i)], out);

    // Transparent: by queue and sorting order, then far to near; neighbours that share a key merge.
    std::stable_sort(transparent_.begin(), transparent_.end(), [&](const Item& a, const Item& b) {
        const int qa = looks_[static_cast<size_t>(a.look)].queue,
                  qb = looks_[static_cast<size_t>(b.look)].queue;
        if (qa != qb) return qa < qb;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.depth > b.depth;
    });
    for (const Item& it : transparent_) emit(it, out);
}

}  // namespace desktop
