/*
 * Evaluates one height function and hands it to both the visible mesh and the collider, so that
 * what is seen and what is driven on agree. awake() builds the surface once; after changing fields
 * at run time, call rebuild().
 */
#include "game/harvest/ProceduralTerrain.h"

#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

float ProceduralTerrain::heightAt(float x, float z) const {
    // The lower bound keeps a zero or negative hillLength from dividing by zero or flipping the
    // waves. With the default length 16 and height 0.8, the point (4, 4) gives sin(pi/2) twice and
    // lies 0.8 above the base; (12, 4) lies 0.8 below it.
    const float k = 2.0f * std::numbers::pi_v<float> / std::max(hillLength, 1e-3f);
    return baseHeight + hillHeight * std::sin(k * x) * std::sin(k * z) + slopeX * x + slopeZ * z;
}

void ProceduralTerrain::rebuild() {
    // Bad values leave any earlier mesh and collider surface in place.
    if (cellsX < 1 || cellsZ < 1 || size.x <= 0 || size.y <= 0) {
        engine::Log::errorFormat("[ProceduralTerrain::rebuild] '{0}': size and cells must be positive",
                                 sceneObject().name());
        return;
    }
    auto height = [this](float x, float z) { return heightAt(x, z); };
    if (auto* filter = getComponent<engine::MeshFilter>())
        filter->setMesh(engine::Mesh::terrain(size.x, size.y, cellsX, cellsZ, height));
    if (auto* collider = getComponent<engine::MeshCollider>())
        collider->setHeightFunction(height, size, cellsX, cellsZ);
}

void ProceduralTerrain::awake() { rebuild(); }

void ProceduralTerrain::reflect(engine::TypeBuilder<ProceduralTerrain>& t) {
    t.field("size", &ProceduralTerrain::size)
        .field("cellsX", &ProceduralTerrain::cellsX)
        .field("cellsZ", &ProceduralTerrain::cellsZ)
        .field("baseHeight", &ProceduralTerrain::baseHeight)
        .field("hillHeight", &ProceduralTerrain::hillHeight)
        .field("hillLength", &ProceduralTerrain::hillLength)
        .field("slopeX", &ProceduralTerrain::slopeX)
        .field("slopeZ", &ProceduralTerrain::slopeZ);
}

ENGINE_TYPE(ProceduralTerrain, engine::Component)
