/*
 * Computes the life of one overlay box from the engine clock. The constructor stamps the start and
 * picks life time and colour; debug() and isComplete() derive everything else from the elapsed
 * time, so no per-frame update is needed.
 */
#include "framework/haptics/HapticFeedbackData.h"

#include "engine/core/Time.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>

namespace Telvo {

HapticFeedbackData::HapticFeedbackData(HapticFeedbackType t) : type(t), startTime(engine::Time::time()) {
    switch (t) {
        case HapticFeedbackType::FeedbackLight:
            lifeTime = 0.25f;
            color = engine::Color::green();
            break;
        case HapticFeedbackType::FeedbackMedium:
            lifeTime = 0.35f;
            color = engine::Color::yellow();
            break;
        case HapticFeedbackType::FeedbackHeavy:
            lifeTime = 0.45f;
            color = engine::Color::red();
            break;
        default:
            lifeTime = 1.0f;
            color = engine::Color::white();
            break;
    }
}

engine::Rect HapticFeedbackData::debug(int index, const engine::Sprite*) const {
    // A life time of zero or less counts as fully elapsed, which avoids dividing by it.
    const float p = lifeTime > 0 ? std::clamp((engine::Time::time() - startTime) / lifeTime, 0.0f, 1.0f) : 1.0f;
    const float size = 100.0f - 100.0f * p;
    // The corner moves by half of what the size loses, keeping the centre still: at p = 0.5,
    // record 2 is a 50 x 50 box at (225, 25), still centred on (250, 50).
    return engine::Rect(50.0f * p + 100.0f * static_cast<float>(index), 50.0f * p, size, size);
}

bool HapticFeedbackData::isComplete() const { return engine::Time::time() - startTime > lifeTime; }

void HapticFeedbackData::reflect(engine::TypeBuilder<HapticFeedbackData>& t) {
    t.field("type", &HapticFeedbackData::type)
        .field("startTime", &HapticFeedbackData::startTime)
        .field("lifeTime", &HapticFeedbackData::lifeTime)
        .field("color", &HapticFeedbackData::color);
}

ENGINE_STRUCT(HapticFeedbackData)

}  // namespace Telvo
