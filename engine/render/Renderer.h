#pragma once
// Base of everything drawn with materials. A renderer holds one material per sub-mesh slot and
// reports its bounds in world space. It is drawn while it is enabled and its object is active.
//
// Shared and private materials: sharedMaterial() is the material as assigned, possibly used by
// many renderers. material() gives this renderer its own copy the first time it is called (and
// the same copy afterwards), so changes made through it touch this renderer only.

#include "engine/core/Component.h"
#include "engine/math/Geometry.h"
#include "engine/render/AssetHandle.h"
#include "engine/render/Material.h"

#include <memory>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    // Order among renderers of the same queue; higher draws later.
    int sortingOrder = 0;

    // The first material slot as assigned (nullptr when there is none).
    [[nodiscard]] Material* sharedMaterial() const;
    // Puts `m` in the first slot (adding the slot when there is none); nullptr empties the slot.
    void setSharedMaterial(Material* m);
    void setSharedMaterial(const std::shared_ptr<Material>& m) { setSharedMaterial(m.get()); }
    [[nodiscard]] std::vector<Material*> sharedMaterials() const;
    void setSharedMaterials(const std::vector<Material*>& materials);
    [[nodiscard]] int materialCount() const noexcept { return static_cast<int>(slots_.size()); }

    // This renderer's own copy of the first material, made on first use (from a new default
    // material when the slot is empty). The copy replaces the shared one in the slot.
    Material& material();
    // Assigns `m` to the first slot as it is (the same as setSharedMaterial).
    void setMaterial(Material* m) { setSharedMaterial(m); }
    void setMaterial(const std::shared_ptr<Material>& m) { setSharedMaterial(m.get()); }
    // Own copies of every slot.
    std::vector<Material*> materials();
    // Whether slot `index` holds a copy this renderer made.
    [[nodiscard]] bool hasOwnMaterial(int index = 0) const;

    // Bounds of what is drawn, in the object's local space and in world space (the local box
    // carried through the full local-to-world transform, scale of every parent included).
    [[nodiscard]] virtual Bounds localBounds() const = 0;
    [[nodiscard]] Bounds bounds() const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Renderer>& t);

private:
    struct Slot {
        AssetHandle<Material> material;
        bool own = false;
    };
    Material& ownCopy(Slot& slot);
    std::vector<Slot> slots_;
};

}  // namespace engine
