/*
 * Turns the scene's renderers into one flat instance array plus batches that each name a range of
 * it, ready for instanced drawing. build() resolves each material into a look, culls against the
 * camera's view and sorts what is left into opaque, transparent and caster items. emit() writes
 * the opaque and then the transparent items, and buildCasters() appends the shadow casters behind
 * them. The lookup tables and work lists are members emptied at the start of a build, so look and
 * texture indices hold only within that build, and one builder must not run two builds at once.
 */
#include "app/desktop/DrawList.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

#include <glm/gtc/matrix_access.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace desktop {

// A property the material lacks leaves the default of MaterialLook in place, and a null material
// gives the defaults throughout.
MaterialLook MaterialLook::of(const engine::Material* material) {
    MaterialLook look;
    if (!material) return look;
    look.color = material->color();
    // Scales the colour's own alpha instead of replacing it: 0.5 in the colour and 0.5 here give
    // 0.25.
    if (material->hasFloat("_Alpha")) look.color.a *= material->getFloat("_Alpha");
    look.color.a = std::clamp(look.color.a, 0.0f, 1.0f);
    if (material->hasColor("_EmissionColor")) look.emission = material->getColor("_EmissionColor");
    look.texture = material->mainTexture();
    look.lit = material->shader().find("Unlit") == std::string::npos;
    look.queue = material->renderQueue();
    // A fade alone makes an opaque material blended: alpha 0.99 does, 0.9995 does not. The queue
    // number stays as it was, but the item moves to the list drawn after all opaque ones.
    look.transparent = material->isTransparent() || look.color.a < 0.999f;
    look.water = material->shader().find("Water") != std::string::npos;
    if (material->hasFloat("_WaveHeight")) look.waveHeight = material->getFloat("_WaveHeight");
    if (material->hasFloat("_WaveLength"))
        look.waveLength = std::max(material->getFloat("_WaveLength"), 0.01f);
    if (material->hasFloat("_WaveSpeed")) look.waveSpeed = material->getFloat("_WaveSpeed");
    look.flatShading = material->getFloat("_FlatShading") > 0.5f;
    // Water gets no sway because lookOf() packs sway and wave height into the same slot.
    if (!look.water && material->hasFloat("_Sway")) look.sway = std::max(material->getFloat("_Sway"), 0.0f);
    return look;
}

namespace {

// A local box carried into the world: the centre moved, the extents through |M|.
void worldBox(const engine::Matrix4x4& model, const engine::Bounds& local, engine::Vector3& centre,
              engine::Vector3& extents) {
    const glm::mat3 m(model);
    // Absolute columns give the axis-aligned box around the transformed one. Half extents of 1
    // turned 45 degrees about y become about 1.41 in x and z, so the result can be larger than the
    // mesh but never cuts it.
    const glm::mat3 a(glm::abs(m[0]), glm::abs(m[1]), glm::abs(m[2]));
    centre = engine::Vector3(model * engine::Vector4(local.center, 1.0f));
    extents = a * local.extents;
}

}  // namespace

// The texture enters as its index in textures_, which spares hashing the string. The two flags
// fill the low two bits.
size_t DrawListBuilder::GroupKeyHash::operator()(const GroupKey& k) const noexcept {
    size_t h = std::hash<const void*>()(k.mesh);
    h = h * 31 + static_cast<size_t>(k.texture);
    h = h * 31 + static_cast<size_t>(k.queue);
    return h * 4 + (k.lit ? 2u : 0u) + (k.mirrored ? 1u : 0u);
}

size_t DrawListBuilder::CasterKeyHash::operator()(const CasterKey& k) const noexcept {
    return std::hash<const void*>()(k.mesh) * 4 + (k.twoSided ? 2u : 0u) + (k.mirrored ? 1u : 0u);
}

// Returns an index and not a reference, since looks_ may move when it grows. Materials that name
// the same texture share one texture index, so they can land in the same group.
int DrawListBuilder::lookOf(const engine::Material* material) {
    // The size is taken before the push_back below, so the stored index is the slot that the new
    // look fills. Nothing may be added to looks_ in between.
    auto [it, fresh] = lookIndex_.emplace(material, static_cast<int>(looks_.size()));
    if (!fresh) return it->second;
    const MaterialLook m = MaterialLook::of(material);
    auto [tex, newTexture] = textureIndex_.emplace(m.texture, static_cast<int>(textures_.size()));
    if (newTexture) textures_.push_back(m.texture);
    const bool sway = m.sway > 0.0f;
    const int bits = (m.water ? InstanceData::kWater : 0) | (m.flatShading ? InstanceData::kFlatShading : 0) |
                     (sway ? InstanceData::kSway : 0);
    // The fourth emission value is a placeholder; emit() fills it for each renderer.
    looks_.push_back(Look{{m.color.r, m.color.g, m.color.b, m.color.a},
                          {m.emission.r, m.emission.g, m.emission.b, 0.0f},
                          {sway ? m.sway : m.waveHeight, m.waveLength, m.waveSpeed, static_cast<float>(bits)},
                          tex->second,
                          m.lit,
                          m.transparent,
                          m.water,
                          m.queue});
    return it->second;
}

// Compares with the last batch only, so the order of calls decides how well items merge. The queue
// is not compared: neighbouring groups from different queues still join when the rest matches.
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
    // Works on a copy because the look is shared by every item with this material, while receiving
    // shadows is set per renderer.
    engine::Vector4 emission = look.emission;
    emission.w = it.receiveShadows ? 1.0f : 0.0f;
    out.instances.push_back(InstanceData{it.model, look.color, emission, look.params});
    ++out.batches.back().count;
}

void DrawListBuilder::build(const std::vector<engine::Renderer*>& renderers, const engine::Camera& camera,
                            DrawList& out, std::optional<int> casterMask) {
    out.clear();
    looks_.clear();
    lookIndex_.clear();
    textures_.clear();
    textureIndex_.clear();
    opaque_.clear();
    transparent_.clear();
    casterItems_.clear();
    const engine::Transform& cam = camera.transform();
    const engine::Vector3 camPos = cam.position();
    const engine::Vector3 camForward = cam.forward();
    // The view's six planes (normals inward) from the clip-space bounds -w <= x, y <= w, 0 <= z <= w.
    const engine::Matrix4x4 vp = camera.projectionMatrix() * camera.worldToCameraMatrix();
    // Each plane is a sum or difference of matrix rows, and a point is inside when its product
    // with the plane is not negative. A point with clip x = 3 and w = 2 gives 2 - 3 = -1 on the
    // right plane, so it is outside.
    const engine::Vector4 row[4] = {glm::row(vp, 0), glm::row(vp, 1), glm::row(vp, 2), glm::row(vp, 3)};
    const engine::Vector4 planes[6] = {row[3] + row[0], row[3] - row[0], row[3] + row[1],
                                       row[3] - row[1], row[2],          row[3] - row[2]};
    auto inView = [&](const engine::Vector3& centre, const engine::Vector3& extents) {
        for (const engine::Vector4& p : planes) {
            const engine::Vector3 n(p);
            // Rejects a box only when it lies wholly behind one plane. With normal (1, 0, 0),
            // offset 5 and x extent 2, a centre at -6 gives -1, not below -2, and stays; -8 gives
            // -3 and goes. The planes need no normalising, as both sides scale alike.
            if (glm::dot(n, centre) + p.w < -glm::dot(extents, glm::abs(n))) return false;
        }
        return true;
    };

    for (engine::Renderer* r : renderers) {
        auto* mr = dynamic_cast<engine::MeshRenderer*>(r);
        if (!mr || !mr->isActiveAndEnabled()) continue;
        const int layer = mr->sceneObject().layer();
        // The range check must precede the shift, which is undefined for negative counts or 32 and
        // more. Mask 5 lets layers 0 and 2 cast.
        const bool casts = casterMask && mr->shadowCastingMode != engine::ShadowCastingMode::Off &&
                           layer >= 0 && layer < 32 && ((static_cast<unsigned>(*casterMask) >> layer) & 1u);
        bool seen = camera.drawsLayer(layer) && mr->shadowCastingMode != engine::ShadowCastingMode::ShadowsOnly;
        if (!casts && !seen) continue;
        const engine::Mesh* mesh = mr->mesh();
        if (!mesh || mesh->indices().empty()) continue;
        const int look = lookOf(mr->sharedMaterial());
        // This reference holds only until the next lookOf() call, which may reallocate looks_.
        const Look& l = looks_[static_cast<size_t>(look)];
        if (l.color.a <= 0.0f) continue;  // fully faded out

        Item it;
        it.mesh = mesh;
        it.look = look;
        it.sortingOrder = mr->sortingOrder;
        it.receiveShadows = mr->receiveShadows;
        it.model = mr->transform().localToWorldMatrix();
        // An odd number of negative scale axes flips the triangle winding, so mirrored items need
        // their own batches. Scale (-1, 1, 1) counts as mirrored, (-1, -1, 1) does not.
        it.mirrored = glm::determinant(glm::mat3(it.model)) < 0.0f;
        // Distance along the view direction to the object's origin, not to the centre of its box.
        it.depth = glm::dot(engine::Vector3(it.model[3]) - camPos, camForward);
        if (seen) {
            engine::Vector3 centre, extents;
            worldBox(it.model, mesh->bounds(), centre, extents);
            if (l.water) extents.y += std::abs(l.params.x);  // the waves rise above the mesh
            // Only the visible part is dropped: an object outside the view can still throw its
            // shadow into it.
            if (!inView(centre, extents)) {
                seen = false;
                ++out.culled;
            }
        }
        if (seen) (l.transparent ? transparent_ : opaque_).push_back(it);
        // Blended surfaces and water let the light through.
        if (casts && !l.transparent && !l.water)
            casterItems_.emplace_back(
                CasterKey{mesh, mr->shadowCastingMode == engine::ShadowCastingMode::TwoSided, it.mirrored},
                it.model);
    }
    out.instances.reserve(opaque_.size() + transparent_.size());

    // Opaque: grouped by batch key in one pass, groups in queue order, then as first seen.
    groupIndex_.clear();
    groups_.clear();
    // Clears the inner lists but keeps them and their memory for the next build, so groupItems_
    // may be longer than groups_.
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
        // Items with meshes A, B, A become groups A (0, 2) and B (1), hence two batches instead of
        // three.
        groupItems_[static_cast<size_t>(g->second)].push_back(i);
    }
    order_.resize(groups_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
    // Stability keeps groups of equal queue in first-seen order.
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
        // Blending needs the farther surface drawn first. This order outranks batching, so A, B, A
        // stays three batches.
        return a.depth > b.depth;
    });
    for (const Item& it : transparent_) emit(it, out);
    if (casterMask) buildCasters(out);
}

// Runs after the visible items are emitted and expects an empty out.casters, because a group's
// number is also its index there. The first pass forms the groups, the second writes each one's
// instances as one unbroken range.
void DrawListBuilder::buildCasters(DrawList& out) {
    casterIndex_.clear();
    for (auto& g : casterGroups_) g.clear();
    size_t groups = 0;
    for (int i = 0; i < static_cast<int>(casterItems_.size()); ++i) {
        auto [g, fresh] = casterIndex_.emplace(casterItems_[static_cast<size_t>(i)].first, static_cast<int>(groups));
        if (fresh) {
            ++groups;
            if (casterGroups_.size() < groups) casterGroups_.emplace_back();
            CasterBatch b;
            b.mesh = casterItems_[static_cast<size_t>(i)].first.mesh;
            b.twoSided = casterItems_[static_cast<size_t>(i)].first.twoSided;
            b.mirrored = casterItems_[static_cast<size_t>(i)].first.mirrored;
            out.casters.push_back(b);
        }
        casterGroups_[static_cast<size_t>(g->second)].push_back(i);
    }
    out.instances.reserve(out.instances.size() + casterItems_.size());
    for (size_t g = 0; g < groups; ++g) {
        CasterBatch& b = out.casters[g];
        b.first = static_cast<int>(out.instances.size());
        const engine::Bounds& local = b.mesh->bounds();
        for (int i : casterGroups_[g]) {
            InstanceData d;
            // Only the matrix is filled in. The caster key holds no material, so casters with
            // different looks share a batch.
            d.model = casterItems_[static_cast<size_t>(i)].second;
            out.instances.push_back(d);
            engine::Vector3 centre, extents;
            worldBox(d.model, local, centre, extents);
            // The first caster sets the box and later ones grow it by two opposite corners;
            // starting from a default box could pull in space that holds no caster.
            if (out.casterBounds) {
                out.casterBounds->encapsulate(centre - extents);
                out.casterBounds->encapsulate(centre + extents);
            } else {
                engine::Bounds w;
                w.setMinMax(centre - extents, centre + extents);
                out.casterBounds = w;
            }
        }
        b.count = static_cast<int>(casterGroups_[g].size());
    }
}

}  // namespace desktop
