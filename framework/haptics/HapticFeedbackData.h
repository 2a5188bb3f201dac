#pragma once
// One feedback as the debugging overlay shows it: a box in the type's colour that shrinks toward
// its centre over the type's life time.

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "framework/haptics/HapticFeedbackType.h"

namespace engine {
class Sprite;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Telvo {

struct HapticFeedbackData {
    HapticFeedbackType type = HapticFeedbackType::FeedbackLight;
    float startTime = 0;  // engine time in seconds at creation
    float lifeTime = 1;   // seconds
    engine::Color color = engine::Color::white();

    HapticFeedbackData() = default;
    // Stamped with the current engine time; life time and colour by type.
    explicit HapticFeedbackData(HapticFeedbackType type);

    // The box of the `index`-th record now, in screen pixels from the top-left corner: a 100 x 100
    // square at x = 100 x index that shrinks toward its centre. `texture` is what the box shows.
    [[nodiscard]] engine::Rect debug(int index, const engine::Sprite* texture) const;
    // More than lifeTime seconds have passed since startTime.
    [[nodiscard]] bool isComplete() const;

    static void reflect(engine::TypeBuilder<HapticFeedbackData>& t);
};

}  // namespace Telvo
