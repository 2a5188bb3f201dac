/*
 * Holds a renderer's material slots and turns its local box into a world box. A slot carries a
 * handle and a flag telling whether this renderer made the material itself; assigning clears the
 * flag, and asking for a private material sets it. Enabling and disabling put the renderer into
 * the RenderWorld lists and take it out.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

Material* Renderer::sharedMaterial() const { return slots_.empty() ? nullptr : slots_[0].material.get(); }

// Only slot 0 changes; further slots keep their materials and flags. With the flag cleared, the
// next material() call makes a fresh copy of `m`.
void Renderer::setSharedMaterial(Material* m) {
    if (slots_.empty()) slots_.emplace_back();
    slots_[0] = Slot{AssetHandle<Material>(m), false};
}

std::vector<Material*> Renderer::sharedMaterials() const {
    std::vector<Material*> out;
    out.reserve(slots_.size());
    for (const Slot& s : slots_) out.push_back(s.material.get());
    return out;
}

// The slot count becomes the list's size, and a null entry still takes up a slot, so indices keep
// matching the sub-meshes.
void Renderer::setSharedMaterials(const std::vector<Material*>& materials) {
    std::vector<Slot> slots;
    slots.reserve(materials.size());
    for (Material* m : materials) slots.push_back(Slot{AssetHandle<Material>(m), false});
    slots_ = std::move(slots);
}

// Repeated calls return the same copy, because the slot is left flagged as own. The slot's handle
// keeps the copy alive after the local pointer goes.
Material& Renderer::ownCopy(Slot& slot) {
    if (slot.own && slot.material) return *slot.material;
    std::shared_ptr<Material> copy;
    if (Material* shared = slot.material.get()) {
        copy = Material::instantiate(*shared);
    } else {
        copy = Material::create();
        copy->setName("Default-Material (Instance)");
    }
    slot = Slot{AssetHandle<Material>(copy), true};
    return *copy;
}

Material& Renderer::material() {
    if (slots_.empty()) slots_.emplace_back();
    return ownCopy(slots_[0]);
}

// Unlike material(), this adds no slot: a renderer without slots gives an empty list.
std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    out.reserve(slots_.size());
    for (Slot& s : slots_) out.push_back(&ownCopy(s));
    return out;
}

bool Renderer::hasOwnMaterial(int index) const {
    return index >= 0 && index < static_cast<int>(slots_.size()) && slots_[index].own &&
           slots_[index].material;
}

Bounds Renderer::bounds() const {
    const Bounds local = localBounds();
    const Matrix4x4& m = transform().localToWorldMatrix();
    const Vector3 lo = local.min(), hi = local.max();
    Bounds out;
    bool first = true;
    // The bits of i pick the corner: i = 5 (binary 101) takes hi.x, lo.y, hi.z. All eight are
    // needed because a rotation can make any of them the outermost.
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        const Vector3 w(m * Vector4(corner, 1.0f));
        // Starting from the first corner keeps the default value of `out` from stretching the box.
        if (first) {
            out.setMinMax(w, w);
            first = false;
        } else {
            out.encapsulate(w);
        }
    }
    return out;
}

void Renderer::onEnable() { RenderWorld::current().add(this); }

// Uses find(), not current(), so that disabling during teardown does not create a registry.
void Renderer::onDisable() {
    if (RenderWorld* w = RenderWorld::find()) w->remove(this);
}

void Renderer::reflect(TypeBuilder<Renderer>& t) {
    t.property<std::vector<Ref<Material>>>(
         "materials",
         [](const Renderer& r) {
             std::vector<Ref<Material>> out;
             for (Material* m : r.sharedMaterials()) out.emplace_back(m);
             return out;
         },
         [](Renderer& r, const std::vector<Ref<Material>>& list) {
             std::vector<Material*> raw;
             for (const auto& m : list) raw.push_back(m.get());
             r.setSharedMaterials(raw);
         })
        .field("shadowCastingMode", &Renderer::shadowCastingMode)
        .field("receiveShadows", &Renderer::receiveShadows)
        .field("sortingOrder", &Renderer::sortingOrder);
}

ENGINE_TYPE(Renderer, Component)
ENGINE_ENUM(ShadowCastingMode, ShadowCastingMode::Off, ShadowCastingMode::On, ShadowCastingMode::TwoSided,
            ShadowCastingMode::ShadowsOnly)

}  // namespace engine
