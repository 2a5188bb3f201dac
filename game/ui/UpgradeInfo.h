#pragma once
// The widgets of one row of the upgrade panel: level text, price text, the level slider and the
// tick marks that divide the slider into one step per level.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
class Text;
class Slider;
class SceneObject;
class HorizontalLayoutGroup;
}  // namespace engine

class UpgradeInfo : public engine::Component {
public:
    engine::Ref<engine::Text> upgradeIconText;  // "<level>/<max>"
    engine::Ref<engine::Text> buyButtonText;    // the price
    engine::Ref<engine::Slider> upgradeSlider;  // level ÷ max
    engine::Ref<engine::SceneObject> lines;     // template of one tick mark
    engine::Ref<engine::HorizontalLayoutGroup> linesParent;

    static void reflect(engine::TypeBuilder<UpgradeInfo>& t);
};
