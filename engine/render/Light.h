#pragma once
// A light source: directional (sun-like, along the object's forward axis), point or spot.
// Enabled lights are listed in the RenderWorld for the drawing backend.

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

template <class T>
class TypeBuilder;

enum class LightType { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class Light : public Component {
public:
    Light();
    ~Light() override;

    LightType type = LightType::Directional;
    Color color = Color::white();
    // Brightness multiplier of the colour; 1 is the usual value for a sun.
    float intensity = 1.0f;
    // Reach of point and spot lights in world units.
    float range = 10.0f;
    // Full cone angle of spot lights in degrees.
    float spotAngle = 30.0f;
    // Whether the light casts shadows (only the main directional light does): Hard edges, or Soft
    // ones filtered over a few shadow-map texels.
    LightShadows shadows = LightShadows::None;
    // 0: shadows as light as no shadow; 1: only the ambient light reaches shadowed surfaces.
    float shadowStrength = 1.0f;
    // Keeps surfaces from shadowing themselves: a depth offset in world units, and a push along
    // the surface normal in shadow-map texels. Larger values lose the contact of small objects.
    float shadowBias = 0.05f;
    float shadowNormalBias = 1.0f;
    // Layers lit: bit n set lights layer n.
    int cullingMask = -1;

    // Plain accessors for tweens and flicker effects.
    [[nodiscard]] float getIntensity() const noexcept { return intensity; }
    void setIntensity(float v) noexcept { intensity = v; }
    [[nodiscard]] Color getColor() const noexcept { return color; }
    void setColor(const Color& c) noexcept { color = c; }

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Light>& t);
};

}  // namespace engine
