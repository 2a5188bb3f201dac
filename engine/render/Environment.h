#pragma once
// The look of a scene's surroundings: the sky gradient that cameras clearing with the skybox
// show, the ambient light, the distance fog and how far from the camera shadows reach. One per
// scene is enough; while several are enabled the first enabled one counts, and without any the
// defaults below apply. Colours are display colours, as picked (the renderer lights in linear
// space and converts them).
// File form: {"type": "Environment", "fields": {"skyColor": "#4F8FD8", "fogEndDistance": 180}}

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

template <class T>
class TypeBuilder;

class Environment : public Component {
public:
    Environment();
    ~Environment() override;

    // Straight up, at the horizon, and below it.
    Color skyColor{0.36f, 0.60f, 0.89f, 1.0f};
    Color horizonColor{0.82f, 0.90f, 0.97f, 1.0f};
    Color groundColor{0.52f, 0.56f, 0.60f, 1.0f};
    // Light that reaches every surface from all around, before any light source.
    Color ambientColor{0.58f, 0.62f, 0.68f, 1.0f};

    // Linear fog by distance from the camera: none before the start, all fog colour at the end
    // (world units).
    bool fog = true;
    Color fogColor{0.82f, 0.90f, 0.97f, 1.0f};
    float fogStartDistance = 40.0f;
    float fogEndDistance = 250.0f;

    // Shadows of the main directional light are drawn up to this far from the camera; a smaller
    // distance gives sharper shadows (world units; 30..100 suits a phone view).
    float shadowDistance = 60.0f;

    // The environment of the current runtime: the first enabled one, or nullptr.
    [[nodiscard]] static const Environment* current();

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Environment>& t);
};

}  // namespace engine
