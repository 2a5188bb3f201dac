#pragma once
// What one camera draws of the mesh renderers, in drawing order and grouped into batches: opaque
// geometry first, grouped by mesh, texture and lighting so that thousands of similar objects make
// one instanced draw each; then transparent geometry back to front, merged where neighbours share
// a batch. Colours are per instance, so renderers with their own material copies still batch.
// Optionally also what casts a shadow of the main light, grouped by mesh alone.
// Knows nothing of OpenGL: the renderer uploads `instances` once and draws each batch's range.

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Camera;
class Material;
class Mesh;
class Renderer;
}  // namespace engine

namespace desktop {

// How a material is drawn: its parameters as the desktop shaders read them.
struct MaterialLook {
    engine::Color color = engine::Color::white();     // "_Color", alpha times "_Alpha"
    engine::Color emission = engine::Color::clear();  // "_EmissionColor", added after lighting
    std::string texture;                              // main texture path, empty for none
    bool lit = true;                                  // false for shaders named "Unlit/..."
    bool transparent = false;                         // transparent queue, or alpha below 1
    int queue = 2000;
    // Shader "Water": waves in world units ("_WaveHeight", "_WaveLength", "_WaveSpeed" in units
    // per second) and a fresnel tint toward the sky; water casts no shadow.
    bool water = false;
    float waveHeight = 0.12f, waveLength = 7.0f, waveSpeed = 1.2f;
    // "_FlatShading" 1: one normal per triangle (the low-poly look) whatever the mesh's normals.
    bool flatShading = false;
    // "_Sway": how far (local units per local unit of height) the mesh bends in the wind, its
    // base still; 0 for none. Hair uses it. Carried in params.x, which only water uses otherwise.
    float sway = 0.0f;

    // A missing material draws as plain white, lit.
    static MaterialLook of(const engine::Material* material);
};

// Per-instance data as the vertex shader takes it (112 bytes). Colours are display colours; the
// shaders convert them to linear light.
struct InstanceData {
    // Bits of params.w.
    static constexpr int kWater = 1;
    static constexpr int kFlatShading = 2;
    static constexpr int kSway = 4;

    engine::Matrix4x4 model{1};
    engine::Vector4 color{1};
    engine::Vector4 emission{0};  // w: 1 when the instance receives shadows
    engine::Vector4 params{0};    // water's wave height, length and speed; w: the bits above
};
static_assert(sizeof(InstanceData) == 112);

struct Batch {
    const engine::Mesh* mesh = nullptr;
    std::string texture;
    bool lit = true;
    bool transparent = false;
    // A negative scale turns the winding of the mesh's triangles around.
    bool mirrored = false;
    int first = 0;  // range in DrawList::instances
    int count = 0;
};

// A group of shadow casters: one mesh, drawn with both faces or the front ones only.
struct CasterBatch {
    const engine::Mesh* mesh = nullptr;
    bool twoSided = false;
    bool mirrored = false;
    int first = 0;  // range in DrawList::instances, after every camera batch's
    int count = 0;
};

struct DrawList {
    std::vector<InstanceData> instances;
    std::vector<Batch> batches;
    std::vector<CasterBatch> casters;
    // World bounds of every caster (empty when there is none).
    std::optional<engine::Bounds> casterBounds;
    // Renderers of the camera's layers left out because their bounds lie outside its view.
    int culled = 0;
    void clear() {
        instances.clear();
        batches.clear();
        casters.clear();
        casterBounds.reset();
        culled = 0;
    }
};

class DrawListBuilder {
public:
    // The renderers (enabled, active, with a mesh) that `camera` draws by its culling mask and
    // whose bounds meet its view; renderers that only cast shadows are left out. With `casterMask` the shadow casters of the
    // layers it holds are listed too: opaque renderers whose casting mode is not Off, wherever
    // they are (a shadow falls into view from outside it).
    void build(const std::vector<engine::Renderer*>& renderers, const engine::Camera& camera, DrawList& out,
               std::optional<int> casterMask = std::nullopt);

private:
    // What a material gives each of its renderers, worked out once per build.
    struct Look {
        engine::Vector4 color;
        engine::Vector4 emission;
        engine::Vector4 params;
        int texture;  // index in textures_
        bool lit, transparent, water;
        int queue;
    };
    struct Item {
        const engine::Mesh* mesh;
        int look;
        bool mirrored;
        bool receiveShadows;
        int sortingOrder;
        float depth;  // along the camera's forward axis
        engine::Matrix4x4 model;
    };
    struct CasterKey {
        const engine::Mesh* mesh;
        bool twoSided, mirrored;
        bool operator==(const CasterKey&) const = default;
    };
    struct CasterKeyHash {
        size_t operator()(const CasterKey& k) const noexcept;
    };
    struct GroupKey {
        const engine::Mesh* mesh;
        int texture;
        int queue;
        bool lit, mirrored;
        bool operator==(const GroupKey&) const = default;
    };
    struct GroupKeyHash {
        size_t operator()(const GroupKey& k) const noexcept;
    };
    [[nodiscard]] int lookOf(const engine::Material* material);
    void emit(const Item& it, DrawList& out);
    void buildCasters(DrawList& out);

    std::vector<Look> looks_;
    std::unordered_map<const engine::Material*, int> lookIndex_;
    std::vector<std::string> textures_;
    std::unordered_map<std::string, int> textureIndex_;
    std::vector<Item> opaque_, transparent_;
    std::unordered_map<GroupKey, int, GroupKeyHash> groupIndex_;
    std::vector<GroupKey> groups_;
    std::vector<std::vector<int>> groupItems_;
    std::vector<int> order_;
    std::vector<std::pair<CasterKey, engine::Matrix4x4>> casterItems_;
    std::unordered_map<CasterKey, int, CasterKeyHash> casterIndex_;
    std::vector<std::vector<int>> casterGroups_;
};

}  // namespace desktop
