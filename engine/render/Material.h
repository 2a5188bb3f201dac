#pragma once
// Surface settings of a renderer: a shader name, a render queue, a main colour and texture, and
// named float and colour parameters ("_Alpha", "_EmissionColor", ...). What a parameter does is
// up to the drawing backend's shader of that name; the logic side only stores it.
//
// Materials are shared: many renderers may use one. A renderer's material() makes a private
// copy on first use (see Renderer), so changing it changes that renderer only.
// File form: {"type": "Material", "fields": {"shader": "Standard", "color": [1, 0, 0, 1],
//             "floats": {"_Alpha": 1}, "colors": {"_EmissionColor": "#FF8800"}}}

#include "engine/math/Color.h"
#include "engine/render/SharedAsset.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

class Material : public SharedAsset {
public:
    // The render queue of opaque geometry; transparent materials use kTransparentQueue.
    static constexpr int kGeometryQueue = 2000;
    static constexpr int kTransparentQueue = 3000;
    // The name of the main colour parameter (what color() reads and writes).
    static constexpr std::string_view kMainColor = "_Color";

    Material();
    ~Material() override;

    // A run-time material, optionally with a shader name.
    static std::shared_ptr<Material> create(std::string shader = "Standard");
    // A run-time copy of `source`: same shader, queue, texture and parameters; named
    // source's name + " (Instance)".
    static std::shared_ptr<Material> instantiate(const Material& source);
    // Replaces every setting of this material by those of `source` (the name stays).
    void copyPropertiesFrom(const Material& source);

    [[nodiscard]] const std::string& shader() const noexcept { return shader_; }
    void setShader(std::string shader);
    [[nodiscard]] int renderQueue() const noexcept { return renderQueue_; }
    void setRenderQueue(int queue);
    [[nodiscard]] bool isTransparent() const noexcept { return renderQueue_ >= 2500; }

    // The main colour, the same value as getColor("_Color"). White unless set.
    [[nodiscard]] Color color() const { return getColor(kMainColor); }
    void setColor(const Color& c) { setColor(kMainColor, c); }

    // Path of the main texture under the assets folder ("textures/Hair.png"), empty for none.
    [[nodiscard]] const std::string& mainTexture() const noexcept { return mainTexture_; }
    void setMainTexture(std::string path);

    // Named parameters. Reading one that was never set gives 0 (floats) or clear black (colours).
    void setFloat(std::string_view name, float value);
    [[nodiscard]] float getFloat(std::string_view name) const;
    void setColor(std::string_view name, const Color& value);
    [[nodiscard]] Color getColor(std::string_view name) const;
    [[nodiscard]] bool hasFloat(std::string_view name) const;
    [[nodiscard]] bool hasColor(std::string_view name) const;
    // Whether a float or colour parameter of this name is set.
    [[nodiscard]] bool hasProperty(std::string_view name) const { return hasFloat(name) || hasColor(name); }
    [[nodiscard]] const std::map<std::string, float, std::less<>>& floats() const noexcept { return floats_; }
    [[nodiscard]] const std::map<std::string, Color, std::less<>>& colors() const noexcept { return colors_; }

    static void reflect(TypeBuilder<Material>& t);

private:
    std::string shader_ = "Standard";
    int renderQueue_ = kGeometryQueue;
    std::string mainTexture_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_{{std::string(kMainColor), Color::white()}};
};

}  // namespace engine
