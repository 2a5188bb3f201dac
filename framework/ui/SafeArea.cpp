/*
 * Polls the safe area every update and turns it into panel anchors when it differs from what was
 * applied last. The path is getSafeArea, which picks the real or a simulated area in pixels, then
 * the comparison in refresh, then applySafeArea, which records the area and sets the anchors as
 * fractions of the screen. The Last fields carry the state from one poll to the next.
 */
#include "framework/ui/SafeArea.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

#include <vector>

namespace Telvo {

void SafeArea::awake() {
    Panel.reset(dynamic_cast<engine::RectTransform*>(&transform()));
    // The cast gives null on an object with a plain transform. Returning here, and the Panel check
    // in update, keep applySafeArea from using an empty Panel.
    if (!Panel) {
        engine::Log::error("Cannot apply safe area - no RectTransform found on " + sceneObject().name());
        engine::destroy(&sceneObject());
        return;
    }
    refresh();
}

void SafeArea::update() {
    if (Panel) refresh();
}

void SafeArea::refresh() {
    const engine::Rect area = getSafeArea();
    const engine::Vector2Int screen(engine::Screen::width(), engine::Screen::height());
    const engine::ScreenOrientation orientation = engine::Screen::orientation();
    // LastOrientation starts empty, and an empty optional equals no value, so the first refresh
    // applies the area even if it happens to match the initial zeros.
    if (area == LastSafeArea && screen == LastScreenSize && LastOrientation == orientation) return;
    LastScreenSize = screen;
    LastOrientation = orientation;
    applySafeArea(area);
}

engine::Rect SafeArea::getSafeArea() const {
    engine::Rect area = engine::Screen::safeArea();
    if (!engine::Application::isEditor() || Sim == SimDevice::None) return area;
    const std::array<engine::Rect, 2>* table = nullptr;
    switch (Sim) {
        case SimDevice::iPhoneX:
            table = &NSA_iPhoneX;
            break;
        case SimDevice::iPhoneXsMax:
            table = &NSA_iPhoneXsMax;
            break;
        case SimDevice::Pixel3XL_LSL:
            table = &NSA_Pixel3XL_LSL;
            break;
        case SimDevice::Pixel3XL_LSR:
            table = &NSA_Pixel3XL_LSR;
            break;
        default:
            return area;
    }
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    // A square screen counts as landscape. On a 1125 x 2436 screen with the iPhoneX table, the
    // portrait entry gives y = 102 and height = 2202 pixels at full width.
    const engine::Rect& nsa = h > w ? (*table)[0] : (*table)[1];
    return engine::Rect(nsa.x * w, nsa.y * h, nsa.width * w, nsa.height * h);
}

void SafeArea::applySafeArea(engine::Rect r) {
    // Stored before the Conform switches alter r, because refresh compares against the raw area.
    // Storing the altered one would make the comparison fail on each update whenever a switch
    // changes the area.
    LastSafeArea = r;
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    if (!ConformX) {
        r.x = 0;
        r.width = w;
    }
    if (!ConformY) {
        r.y = 0;
        r.height = h;
    }
    // Anchors are fractions of the screen: y = 102 and height = 2202 on 2436 pixels give about
    // 0.042 at the bottom and 0.946 at the top.
    Panel->setAnchors(engine::Vector2(r.x / w, r.y / h),
                      engine::Vector2((r.x + r.width) / w, (r.y + r.height) / h));
    if (Logging)
        engine::Log::info(fmt::format(
            "New safe area applied to {0}: x={1}, y={2}, w={3}, h={4} on full extents w={5}, h={6}",
            sceneObject().name(), r.x, r.y, r.width, r.height, engine::Screen::width(),
            engine::Screen::height()));
}

namespace {
// The simulated areas are written as a list of two rectangles: portrait, then landscape.
using Pair = std::array<engine::Rect, 2>;
std::vector<engine::Rect> toList(const Pair& p) { return {p[0], p[1]}; }
Pair fromList(const std::vector<engine::Rect>& list) {
    // The fixed-size array needs exactly two entries, so a list of another length is refused
    // before the assignment and the component keeps its previous pair.
    if (list.size() != 2)
        throw engine::FieldError(
            fmt::format("expected 2 rectangles (portrait, landscape), got {0}", list.size()));
    return {list[0], list[1]};
}
}  // namespace

void SafeArea::reflect(engine::TypeBuilder<SafeArea>& t) {
    using List = std::vector<engine::Rect>;
    t.property<List>(
         "NSA_iPhoneX", [](const SafeArea& s) { return toList(s.NSA_iPhoneX); },
         [](SafeArea& s, const List& l) { s.NSA_iPhoneX = fromList(l); })
        .property<List>(
            "NSA_iPhoneXsMax", [](const SafeArea& s) { return toList(s.NSA_iPhoneXsMax); },
            [](SafeArea& s, const List& l) { s.NSA_iPhoneXsMax = fromList(l); })
        .property<List>(
            "NSA_Pixel3XL_LSL", [](const SafeArea& s) { return toList(s.NSA_Pixel3XL_LSL); },
            [](SafeArea& s, const List& l) { s.NSA_Pixel3XL_LSL = fromList(l); })
        .property<List>(
            "NSA_Pixel3XL_LSR", [](const SafeArea& s) { return toList(s.NSA_Pixel3XL_LSR); },
            [](SafeArea& s, const List& l) { s.NSA_Pixel3XL_LSR = fromList(l); })
        .field("Panel", &SafeArea::Panel)
        .field("ConformX", &SafeArea::ConformX)
        .field("ConformY", &SafeArea::ConformY)
        .field("Logging", &SafeArea::Logging);
}

ENGINE_TYPE(SafeArea, engine::Component)

}  // namespace Telvo
