#pragma once
// What one camera draws of the mesh renderers, in drawing order and grouped into batches: opaque
// geometry first, grouped by mesh, texture and lighting so that thousands of similar objects make
// one instanced draw each; then transparent geometry back to front, merged where neighbours share
// a batch. Colours are per instance, so renderers with their own material copies still batch.
// Knows nothing of OpenGL: the renderer uploads `instances` once and draws each batch's range.

#include "engine/math/Color.h"
#include "engine/math/Math.h"

#include <cstdint>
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

    // A missing material draws as plain white, lit.
    static MaterialLook of(const engine::Material* material);
};

// Per-instance data as the vertex shader takes it (96 bytes).
struct InstanceData {
    engine::Matrix4x4 model{1};
    engine::Vector4 color{1};
    engine::Vector4 emission{0};
};
static_assert(sizeof(InstanceData) == 96);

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

struct DrawList {
    std::vector<InstanceData> instances;
    std::vector<Batch> batches;
    void clear() {
        instances.clear();
        batches.clear();
    }
};

class DrawListBuilder {
public:
    // The renderers (enabled, active, with a mesh) that `camera` draws by its culling mask.
    void build(const std::vector<engine::Renderer*>& renderers, const engine::Camera& camera, DrawList& out);

private:
    // What a material gives each of its renderers, worked out once per build.
    struct Look {
        engine::Vector4 color;
        engine::Vector4 emission;
        int texture;  // index in textures_
        bool lit, transparent;
        int queue;
    };
    struct Item {
        const engine::Mesh* mesh;
        int look;
        bool mirrored;
        int sortingOrder;
        float depth;  // along the camera's forward axis
        engine::Matrix4x4 model;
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

    std::vector<Look> looks_;
    std::unordered_map<const engine::Material*, int> lookIndex_;
    std::vector<std::string> textures_;
    std::unordered_map<std::string, int> textureIndex_;
    std::vector<Item> opaque_, transparent_;
    std::unordered_map<GroupKey, int, GroupKeyHash> groupIndex_;
    std::vector<GroupKey> groups_;
    std::vector<std::vector<int>> groupItems_;
    std::vector<int> order_;
};

}  // namespace desktop
