/*
 * Draws recent haptic feedbacks as a row of shrinking boxes. Feedback() appends a record; each
 * lateUpdate() removes the expired ones and gives the i-th remaining record the i-th box, so boxes
 * move left as earlier records go. box() creates images on demand, and surplus ones are hidden for
 * reuse, not destroyed.
 */
#include "framework/haptics/HapticDebugger.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace Telvo {

void HapticDebugger::Feedback(HapticFeedbackType type) { _lastFeedbacks.emplace_back(type); }

// Also discards records added before the component started.
void HapticDebugger::start() { _lastFeedbacks.clear(); }

engine::Image& HapticDebugger::box(std::size_t index) {
    // Loops until slot `index` holds a live image, appending while the list is short and refilling
    // the slot if its image is gone. With two boxes and index 3 it appends twice.
    while (_boxes.size() <= index || !_boxes[index]) {
        engine::SceneObject& o = sceneObject().scene()->createObject("HapticBox");
        engine::RectTransform& rt = engine::RectTransform::ensure(o);
        rt.setParent(&transform(), false);
        // Anchoring and pivoting at the top-left corner makes the anchored position the offset
        // between the parent's and the box's top-left corners, as lateUpdate() assumes.
        rt.setAnchors({0, 1}, {0, 1});
        rt.setPivot({0, 1});
        engine::Image& img = o.addComponent<engine::Image>();
        if (_boxes.size() <= index)
            _boxes.emplace_back(&img);
        else
            _boxes[index] = &img;
    }
    return *_boxes[index];
}

void HapticDebugger::lateUpdate() {
    std::erase_if(_lastFeedbacks, [](const HapticFeedbackData& d) { return d.isComplete(); });
    for (std::size_t i = 0; i < _lastFeedbacks.size(); ++i) {
        const HapticFeedbackData& d = _lastFeedbacks[i];
        const engine::Rect r = d.debug(static_cast<int>(i), _debugTexture.get());
        engine::Image& img = box(i);
        img.sceneObject().setActive(true);
        img.setSprite(_debugTexture.get());
        img.color = d.color;
        auto& rt = static_cast<engine::RectTransform&>(img.transform());
        rt.setAnchoredPosition({r.x, -r.y});  // the box's y counts down from the top edge
        rt.setSizeDelta({r.width, r.height});
    }
    // An image may have been destroyed elsewhere, hence the null test; box() replaces it when the
    // slot is needed again.
    for (std::size_t i = _lastFeedbacks.size(); i < _boxes.size(); ++i)
        if (engine::Image* img = _boxes[i].get()) img->sceneObject().setActive(false);

    if (engine::Text* trace = _traceText.get()) {
        const std::vector<std::string> calls = engine::AndroidBridge::callTexts();
        std::string text;
        // Keeps the newest lines: with 11 calls, `from` is 3 and entries 3 to 10 are shown.
        const std::size_t from = calls.size() > kTraceLines ? calls.size() - kTraceLines : 0;
        for (std::size_t i = from; i < calls.size(); ++i) text += calls[i] + "\n";
        trace->setText(std::move(text));
    }
}

void HapticDebugger::reflect(engine::TypeBuilder<HapticDebugger>& t) {
    // The texture is held in an asset handle, so it is exposed as a Ref through a getter and
    // setter instead of as a plain field.
    t.property<engine::Ref<engine::Sprite>>(
         "_debugTexture", [](const HapticDebugger& d) { return engine::Ref<engine::Sprite>(d._debugTexture.get()); },
         [](HapticDebugger& d, const engine::Ref<engine::Sprite>& s) { d._debugTexture.reset(s.get()); })
        .field("_lastFeedbacks", &HapticDebugger::_lastFeedbacks)
        .field("_traceText", &HapticDebugger::_traceText);
}

ENGINE_TYPE(HapticDebugger, engine::Component)

}  // namespace Telvo
