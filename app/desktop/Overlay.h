#pragma once
// What the window player itself shows over the game: the pause panel that Escape opens (resume,
// sound on or off, quit) and a notice told to the player once (a save that could not be read).
// Both are UI objects of their own scene, kept across scene loads, drawn above the game's UI and
// clicked like the game's buttons; while one is open the game's time stands still.
//
//   Overlay overlay;
//   if (escapePressed) overlay.togglePause();
//   overlay.update();                 // after each frame's tick
//   if (overlay.quitChosen()) ...     // the application's own quit path

#include "engine/core/Ref.h"

#include <string>

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace desktop {

class Overlay {
public:
    Overlay() = default;
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;
    ~Overlay();

    // Escape: opens the pause panel, or closes whichever panel is open.
    void togglePause();
    // Shows `text` with an OK button (after the panel that is open, if any).
    void showNotice(std::string text);
    // Builds the panel asked for once its scene has loaded; call once a frame after the tick.
    void update();

    [[nodiscard]] bool isOpen() const noexcept { return kind_ != Kind::None; }
    [[nodiscard]] bool quitChosen() const noexcept { return quit_; }

private:
    enum class Kind { None, Pause, Notice };
    void open(Kind kind);
    void close();
    void wire();
    void refreshSound();

    Kind kind_ = Kind::None;
    bool loading_ = false;
    bool quit_ = false;
    float timeScale_ = 1.0f;
    std::string notice_;
    std::string pendingNotice_;
    engine::Ref<engine::SceneObject> root_;
    engine::Ref<engine::Text> soundLabel_;
};

}  // namespace desktop
