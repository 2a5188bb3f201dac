#pragma once
// Runs the real desktop player (the CTest entries run the tests under xvfb-run) and reads back
// its screenshots.

#include "tests/support/TestSupport.h"

#include <fmt/format.h>
#include <stb_image.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace player_run {

struct PlayerRun {
    int status = -1;
    std::string output;  // standard output and error
};

inline PlayerRun runPlayer(const std::string& args) {
    // The tests read the developers' log lines.
    const std::string command = fmt::format("'{0}' --verbose {1} 2>&1", TRIMLANDS_PLAYER, args);
    PlayerRun r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) r.output.append(buf.data(), n);
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    struct Pixel {
        int r, g, b;
    };
    // x, y from the top left, as in the window.
    [[nodiscard]] Pixel at(int x, int y) const {
        const unsigned char* p =
            &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // Pixels in [x0, x1) × [y0, y1) for which `pred` holds.
    template <class F>
    [[nodiscard]] int count(int x0, int y0, int x1, int y1, F pred) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pred(at(x, y)) ? 1 : 0;
        return n;
    }
};

inline Png loadPng(const std::filesystem::path& file) {
    Png png;
    int channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &png.width, &png.height, &channels, 4);
    if (!data) return png;
    png.rgba.assign(data, data + static_cast<size_t>(png.width) * static_cast<size_t>(png.height) * 4);
    stbi_image_free(data);
    return png;
}

inline int brightness(Png::Pixel p) { return p.r + p.g + p.b; }
inline bool near(Png::Pixel p, Png::Pixel q, int tolerance) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
           std::abs(p.b - q.b) <= tolerance;
}

inline const std::string kAssets = (std::filesystem::path(TRIMLANDS_SOURCE_DIR) / "assets").string();

// The demo scene with the given options, in a 540 x 960 window (its reference layout).
inline std::string demoArgs(const testing_support::TempDir& dir, const std::string& extra,
                            const std::string& assets = kAssets) {
    return fmt::format("--assets '{0}' --scene scenes/Demo.json --data-dir '{1}' --fps 60 --seed 1 {2}", assets,
                       (dir.path() / "data").string(), extra);
}

}  // namespace player_run
