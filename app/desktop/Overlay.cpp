/*
 * Builds a pause or notice panel as scene text, loads it beside the game's scenes and wires its
 * buttons once its root object turns up. open() stops game time and starts the load, update()
 * looks for the root and calls wire(), and close() destroys the root and restores the time scale.
 * While loading_ is set, a toggle is dropped and a notice waits in pendingNotice_ until close()
 * opens it.
 */
#include "app/desktop/Overlay.h"

#include "engine/assets/Scenes.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/audio/AudioManager.h"

#include <fmt/format.h>

#include <string>

namespace desktop {

namespace {

constexpr const char* kRootName = "PlayerOverlay";

// JSON string contents: quotes, backslashes and control characters escaped.
std::string quoted(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            out += fmt::format("\\u{0:04x}", static_cast<int>(c));
            continue;
        }
        out += c;
    }
    return out;
}

// Yields only the "transform" member, to be set inside an object's braces. Anchors 0,0 to 1,1 with
// zero offset and size fill the parent. The doubled braces are fmt's escape for single ones.
std::string rect(float ax0, float ay0, float ax1, float ay1, float x, float y, float w, float h) {
    return fmt::format(
        R"("transform":{{"type":"RectTransform","fields":{{"anchorMin":[{0},{1}],"anchorMax":[{2},{3}],"pivot":[0.5,0.5],"anchoredPosition":[{4},{5}],"sizeDelta":[{6},{7}]}}}})",
        ax0, ay0, ax1, ay1, x, y, w, h);
}

// A full-screen dimmed layer with a panel: a title and one button per label, top to bottom.
std::string panelScene(const std::string& title, const std::vector<std::pair<std::string, std::string>>& buttons,
                       float titleHeight = 140, int titleSize = 26) {
    // The fixed objects and components use ids 1 to 9. Each button then takes five, so the first
    // gets 10 to 14 and the second 15 to 19.
    int id = 10;
    std::string objects = fmt::format(
        R"({{"id":1,"name":"{0}",{1},"components":[{{"type":"Canvas","id":2,"fields":{{"renderMode":0,"sortingOrder":1000}}}},)"
        R"({{"type":"CanvasScaler","id":3,"fields":{{"uiScaleMode":1,"referenceResolution":[540,960],"matchWidthOrHeight":1}}}}]}},)"
        R"({{"id":4,"name":"Dim","parent":1,{2},"components":[{{"type":"Image","id":5,"fields":{{"color":[0,0,0,0.55]}}}}]}},)"
        R"({{"id":6,"name":"Panel","parent":1,{3},"components":[{{"type":"Image","id":7,"fields":{{"color":[0.97,0.95,0.9,1]}}}}]}},)"
        R"({{"id":8,"name":"Title","parent":6,{4},"components":[{{"type":"Text","id":9,"fields":{{"text":"{5}","fontSize":{6},"alignment":4,"color":"#2B2B2B","raycastTarget":false}}}}]}})",
        kRootName, rect(0, 0, 0, 0, 270, 480, 540, 960), rect(0, 0, 1, 1, 0, 0, 0, 0),
        rect(0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 440, 60 + titleHeight + 90 * static_cast<float>(buttons.size())),
        rect(0, 1, 1, 1, 0, -20 - titleHeight * 0.5f, -40, titleHeight), quoted(title), titleSize);
    // Top to bottom below the title.
    const float panelHeight = 60 + titleHeight + 90 * static_cast<float>(buttons.size());
    // Centre of the first button, measured from the panel's centre. Three buttons under a 140
    // title give a height of 470 and centres at 20, -70 and -160.
    float y = panelHeight * 0.5f - 30 - titleHeight - 45;
    for (const auto& [name, label] : buttons) {
        const int b = id++, img = id++, btn = id++, t = id++, tc = id++;
        objects += fmt::format(
            R"(,{{"id":{0},"name":"{1}","parent":6,{2},"components":[{{"type":"Image","id":{3},"fields":{{"color":"#F29C38"}}}},{{"type":"Button","id":{4}}}]}})"
            R"(,{{"id":{5},"name":"{1}Label","parent":{0},{6},"components":[{{"type":"Text","id":{7},"fields":{{"text":"{8}","fontSize":28,"alignment":4,"color":"#FFFFFF","raycastTarget":false}}}}]}})",
            b, name, rect(0.5f, 0.5f, 0.5f, 0.5f, 0, y, 300, 72), img, btn, t, rect(0, 0, 1, 1, 0, 0, 0, 0), tc,
            quoted(label));
        y -= 90;
    }
    return "{\"objects\":[" + objects + "]}";
}

engine::SceneObject* named(engine::SceneObject& root, const char* path) {
    engine::Transform* t = root.transform().find(path);
    return t ? &t->sceneObject() : nullptr;
}

// Without an audio manager the label reads "Sound: on".
std::string soundText() {
    Telvo::AudioManager* audio = Telvo::AudioManager::instance();
    return audio && !audio->isSoundOn() ? "Sound: off" : "Sound: on";
}

}  // namespace

Overlay::~Overlay() = default;

void Overlay::togglePause() {
    // Until update() has found the root there is nothing for close() to destroy, so the key is
    // ignored.
    if (loading_) return;
    if (kind_ != Kind::None) {
        close();
        return;
    }
    open(Kind::Pause);
}

void Overlay::showNotice(std::string text) {
    if (kind_ != Kind::None || loading_) {
        // One notice can wait: a later one replaces it.
        pendingNotice_ = std::move(text);
        return;
    }
    notice_ = std::move(text);
    open(Kind::Notice);
}

void Overlay::open(Kind kind) {
    kind_ = kind;
    loading_ = true;
    // Saved before time is stopped, so that close() can put back whatever speed the game was
    // running at.
    timeScale_ = engine::Time::timeScale();
    engine::Time::setTimeScale(0);
    const std::string text = kind == Kind::Pause
                                 ? panelScene("Paused", {{"Resume", "Resume"}, {"Sound", soundText()}, {"Quit", "Save and quit"}})
                                 : panelScene(notice_, {{"Ok", "OK"}}, 300, 20);
    engine::Scenes::loadFromText(text, "PlayerOverlay", engine::LoadSceneMode::Additive);
}

void Overlay::close() {
    if (engine::SceneObject* root = root_.get()) engine::destroy(root);
    root_.reset();
    soundLabel_.reset();
    kind_ = Kind::None;
    // Must come before open() below, which saves the current scale: otherwise it would save 0 and
    // closing the notice would leave the game stopped.
    engine::Time::setTimeScale(timeScale_);
    if (!pendingNotice_.empty()) {
        notice_ = std::move(pendingNotice_);
        // A moved-from string has unspecified contents, so it is cleared to keep the next close()
        // from showing a notice again.
        pendingNotice_.clear();
        open(Kind::Notice);
    }
}

void Overlay::update() {
    if (!loading_) return;
    engine::SceneObject* root = engine::Runtime::current().find(kRootName);
    // The scene may not be loaded yet; loading_ stays set and the next call looks again.
    if (!root) return;
    loading_ = false;
    root->setPersistent();
    root_.reset(root);
    wire();
}

void Overlay::wire() {
    engine::SceneObject& root = *root_;
    // Paths start below the root and must match the names given to panelScene(). A missing object
    // or button is passed over.
    const auto on = [&](const char* path, auto action) {
        if (engine::SceneObject* o = named(root, path))
            if (auto* b = o->getComponent<engine::Button>()) b->onClick.addListener(action);
    };
    if (kind_ == Kind::Notice) {
        on("Panel/Ok", [this] { close(); });
        return;
    }
    on("Panel/Resume", [this] { close(); });
    on("Panel/Sound", [this] {
        if (Telvo::AudioManager* audio = Telvo::AudioManager::instance()) audio->setIsSoundOn(!audio->isSoundOn());
        refreshSound();
    });
    on("Panel/Quit", [this] { quit_ = true; });
    // panelScene() names a button's text after the button with "Label" added, as its child.
    if (engine::SceneObject* label = named(root, "Panel/Sound/SoundLabel")) soundLabel_.reset(label->getComponent<engine::Text>());
}

void Overlay::refreshSound() {
    if (engine::Text* t = soundLabel_.get()) t->setText(soundText());
}

}  // namespace desktop
