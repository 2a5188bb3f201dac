#pragma once
// The player's window: an SDL2 window with an OpenGL 3.3 core context made current on the calling
// thread (functions loaded through libepoxy). SDL is initialised for video and events by open()
// and shut down by the destructor.

#include <string>

struct SDL_Window;

namespace desktop {

struct WindowSettings {
    std::string title = "Trimlands";
    int width = 540;  // window size in screen coordinates; a window larger than the display's
    int height = 960; // usable area is made smaller, with the same shape
    bool fullscreen = false;  // borderless full screen on the current display
};

// The largest size of the shape w x h that fits within maxW x maxH (w x h itself when it fits).
struct WindowSize {
    int width = 0, height = 0;
};
[[nodiscard]] WindowSize fitWithin(int w, int h, int maxW, int maxH);

class Window {
public:
    // Throws std::runtime_error ("[Window::open] ...") naming what failed: no display, no OpenGL
    // 3.3 core context.
    explicit Window(const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    [[nodiscard]] SDL_Window* handle() const noexcept { return window_; }
    [[nodiscard]] unsigned int id() const;
    // Size of the window in screen coordinates (what mouse events report).
    void windowSize(int& width, int& height) const;
    // Size of the drawable in pixels (larger than the window size on high-density screens).
    void drawableSize(int& width, int& height) const;

    // Dots per inch of the display the window is on, 0 when the system does not say.
    [[nodiscard]] float displayDpi() const;

    // 0: off; 1: every vertical blank; n > 1: every n-th where the driver allows it (else 1).
    // Returns the interval in effect.
    int setSwapInterval(int interval);
    [[nodiscard]] int swapInterval() const noexcept { return swapInterval_; }
    void swap();

    // The OpenGL version of the context, e.g. "4.5 (Core Profile) Mesa 22.3.6".
    [[nodiscard]] std::string glVersion() const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int swapInterval_ = -100;
};

}  // namespace desktop
