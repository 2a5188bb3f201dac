#pragma once
// Ground made from a height function over a grid: on awake it gives the MeshFilter and the
// MeshCollider on its object (whichever are there) the same surface, centred on the object's
// origin. The height at local (x, z) is
//   baseHeight + hillHeight * sin(2 pi x / hillLength) * sin(2 pi z / hillLength) + slopeX * x + slopeZ * z
// so a level gets gentle rolling hills and an optional overall tilt.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
}

class ProceduralTerrain : public engine::Component {
public:
    // Extent along local X and Z, in world units, and grid cells along each.
    engine::Vector2 size{40, 40};
    std::int32_t cellsX = 40;
    std::int32_t cellsZ = 40;
    float baseHeight = 0;
    float hillHeight = 0.8f;
    // World units from one hilltop to the next (> 0).
    float hillLength = 16.0f;
    float slopeX = 0;
    float slopeZ = 0;

    // The surface height at local (x, z).
    [[nodiscard]] float heightAt(float x, float z) const;
    // Builds the mesh and the collider again from the current fields.
    void rebuild();

    void awake() override;

    static void reflect(engine::TypeBuilder<ProceduralTerrain>& t);
};
