/*
 * Brings up SDL, a window and its OpenGL context, then answers questions about sizes, density and
 * swap interval and presents frames. The constructor's order matters: hints come before SDL
 * starts, context attributes before the window exists, and the version check after the context is
 * current. A constructor that throws gets no destructor call, so its later failure branches undo
 * by hand what was already made. Past construction, the methods work on the one window and its
 * context until the destructor releases both.
 */
#include "app/desktop/Window.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include "app/desktop/GlApi.h"
#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace desktop {

// One factor scales both sides, so the shape is kept: 540 x 960 into 1366 x 720 gives k =
// min(2.53, 0.75) = 0.75 and 405 x 720.
WindowSize fitWithin(int w, int h, int maxW, int maxH) {
    // Sizes of zero or less come back unchanged, which also keeps the divisions below from
    // dividing by zero.
    if (w <= 0 || h <= 0 || maxW <= 0 || maxH <= 0 || (w <= maxW && h <= maxH)) return {w, h};
    const double k = std::min(static_cast<double>(maxW) / w, static_cast<double>(maxH) / h);
    // The cast rounds down so the result stays within the limits; the 1 keeps a very thin shape
    // from losing a side.
    return {std::max(1, static_cast<int>(w * k)), std::max(1, static_cast<int>(h * k))};
}

Window::Window(const WindowSettings& s) {
    // Touch screens: the player reads touch events itself, so SDL must not add mouse events for them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The reverse stays off too, so that a mouse click does not arrive a second time as a touch.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The first click into an unfocused window counts as a click (a player taps straight away).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Keeps the screen saver off; SDL reads this hint when the video system starts.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(fmt::format(
            "[Window::open] cannot start the video system: {0} (is a display available? DISPLAY={1})",
            SDL_GetError(), SDL_getenv("DISPLAY") ? SDL_getenv("DISPLAY") : "unset"));

    // These must be set before SDL_CreateWindow, because the window's pixel format is chosen from
    // them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = s.width, h = s.height;
    if (s.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Made at the display's size from the start: without a window manager to honour the
        // full-screen request, the window (and its GL surface) would keep the windowed size.
        SDL_DisplayMode mode{};
        // When the mode cannot be read, the windowed size and centred position stay.
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            x = y = 0;
            w = mode.w;
            h = mode.h;
        }
    }
    if (!s.fullscreen) {
        SDL_Rect usable{};
        // The usable area leaves out task bars and docks; if it is unknown, the requested size
        // stands.
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            const WindowSize fitted = fitWithin(w, h, usable.w, usable.h);
            if (fitted.width != w || fitted.height != h)
                engine::Log::infoFormat("The window is {0} x {1}, the largest of that shape the screen holds.",
                                        fitted.width, fitted.height);
            w = fitted.width;
            h = fitted.height;
        }
    }
    flags |= SDL_WINDOW_SHOWN;
    window_ = SDL_CreateWindow(s.title.c_str(), x, y, w, h, flags);
    if (!window_) {
        // Copied before the clean-up calls, which may overwrite SDL's error text.
        std::string err = SDL_GetError();
        SDL_Quit();
        throw std::runtime_error(
            fmt::format("[Window::open] cannot create a {0}x{1} OpenGL window: {2}", s.width, s.height, err));
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string err = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_Quit();
        throw std::runtime_error(fmt::format(
            "[Window::open] cannot create an OpenGL 3.3 core context: {0} (the libgl1-mesa-dri package "
            "gives a software one)",
            err));
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    // epoxy gives major times ten plus minor, so 3.3 is 33; it needs a current context to ask.
    if (epoxy_gl_version() < 33) {
        const int v = epoxy_gl_version();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        SDL_DestroyWindow(window_);
        SDL_Quit();
        throw std::runtime_error(
            fmt::format("[Window::open] OpenGL {0}.{1} is too old: 3.3 core is needed", v / 10, v % 10));
    }
}

Window::~Window() {
    // The context goes before its window, and SDL itself last.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

unsigned int Window::id() const { return SDL_GetWindowID(window_); }

void Window::windowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void Window::drawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

float Window::displayDpi() const {
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0) return 0;
    return ddpi;
}

int Window::setSwapInterval(int interval) {
    // Negative values become 0, so SDL's adaptive mode (-1) is not requested.
    if (interval < 0) interval = 0;
    // The field starts at -100, which no clamped interval equals, so the first call always reaches
    // the driver.
    if (interval == swapInterval_) return swapInterval_;
    if (SDL_GL_SetSwapInterval(interval) != 0 && interval > 1) SDL_GL_SetSwapInterval(1);
    swapInterval_ = interval;
    return SDL_GL_GetSwapInterval();
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

std::string Window::glVersion() const {
    // glGetString may return null, from which a std::string must not be built.
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return v ? v : "unknown";
}

}  // namespace desktop
