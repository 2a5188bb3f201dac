// texgen: draws the HUD's art into assets/ui: rounded panels with a soft shadow, a button with a
// lip, the coin, the tutorial's hand and the upgrade rows' icons (textures/*.png), and a sprite for
// each (sprites/*.json, with the nine-slice border of the stretchable ones). Everything is drawn
// from signed distances, anti-aliased over one pixel, so the same code gives the same bytes.
//
//   texgen --assets DIR           writes DIR/ui/...
//   texgen --assets DIR --check   exits 1 when a file on disk differs from what texgen makes

#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba hex(unsigned v, float a = 1) {
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, a};
}

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h), Rgba{0, 0, 0, 0}) {}
    int width() const { return w_; }
    int height() const { return h_; }

    // Paints `colour(x, y)` over the pixels where the distance `sdf(x, y)` is below zero, with a
    // one-pixel soft edge (x, y: pixel centres, y down).
    void fill(const std::function<float(float, float)>& sdf, const std::function<Rgba(float, float)>& colour,
              float softness = 1.0f) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const float fx = x + 0.5f, fy = y + 0.5f;
                const float cover = std::clamp(0.5f - sdf(fx, fy) / softness, 0.0f, 1.0f);
                if (cover <= 0) continue;
                Rgba c = colour(fx, fy);
                c.a *= cover;
                Rgba& d = px_[static_cast<size_t>(y * w_ + x)];
                const float a = c.a + d.a * (1 - c.a);
                if (a <= 0) continue;
                d.r = (c.r * c.a + d.r * d.a * (1 - c.a)) / a;
                d.g = (c.g * c.a + d.g * d.a * (1 - c.a)) / a;
                d.b = (c.b * c.a + d.b * d.a * (1 - c.a)) / a;
                d.a = a;
            }
    }
    void fill(const std::function<float(float, float)>& sdf, Rgba colour, float softness = 1.0f) {
        fill(sdf, [colour](float, float) { return colour; }, softness);
    }
    std::vector<unsigned char> bytes() const {
        std::vector<unsigned char> out;
        for (const Rgba& p : px_)
            for (float v : {p.r, p.g, p.b, p.a}) out.push_back(static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)));
        return out;
    }

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

float roundedBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::abs(x - cx) - hw + r, qy = std::abs(y - cy) - hh + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}
float circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
float capsule(float x, float y, float ax, float ay, float bx, float by, float r) {
    const float vx = bx - ax, vy = by - ay;
    const float t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    return std::hypot(x - ax - vx * t, y - ay - vy * t) - r;
}
// A convex polygon (points clockwise on screen, y down) as the largest distance to its edges.
float polygon(float x, float y, const std::vector<std::array<float, 2>>& p) {
    float d = -1e9f;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        const float ex = b[0] - a[0], ey = b[1] - a[1];
        const float len = std::hypot(ex, ey);
        d = std::max(d, ((x - a[0]) * ey - (y - a[1]) * ex) / len);
    }
    return d;
}

struct Texture {
    std::string name;
    Canvas canvas;
    std::array<int, 4> border;  // left, bottom, right, top: the nine-slice border, 0 for none
};

// A white rounded panel over its soft shadow; the image's colour tints the panel, the shadow
// stays dark. 96 px, stretchable (32 px border).
Texture panel() {
    Canvas c(96, 96);
    for (int k = 8; k >= 1; --k)  // the shadow: stacked soft rounded boxes, a little lower
        c.fill([k](float x, float y) { return roundedBox(x, y, 48, 52, 40, 40, 24) - k; }, Rgba{0, 0, 0, 0.05f}, 4.0f);
    c.fill([](float x, float y) { return roundedBox(x, y, 48, 47, 40, 40, 22); }, Rgba{1, 1, 1, 1});
    return {"Panel", std::move(c), {32, 32, 32, 32}};
}

// A button: rounded, a darker lip under it and a light band along its top. 96 px, stretchable.
Texture button() {
    Canvas c(96, 96);
    c.fill([](float x, float y) { return roundedBox(x, y, 48, 53, 42, 38, 22); }, Rgba{0, 0, 0, 0.25f}, 3.0f);
    c.fill([](float x, float y) { return roundedBox(x, y, 48, 50, 42, 38, 22); }, Rgba{0.72f, 0.72f, 0.72f, 1});
    c.fill([](float x, float y) { return roundedBox(x, y, 48, 44, 42, 36, 22); }, Rgba{1, 1, 1, 1});
    c.fill([](float x, float y) { return roundedBox(x, y, 48, 26, 32, 9, 9); }, Rgba{1, 1, 1, 0.35f});
    return {"Button", std::move(c), {34, 36, 34, 34}};
}

// The coin: a gold disc with a darker rim, a raised inner ring, a star and a shine.
Texture coin() {
    Canvas c(128, 128);
    c.fill([](float x, float y) { return circle(x, y, 64, 68, 58); }, hex(0xB7791F));
    c.fill([](float x, float y) { return circle(x, y, 64, 62, 58); }, hex(0xF6C343));
    c.fill([](float x, float y) { return std::abs(circle(x, y, 64, 62, 42)) - 4; }, hex(0xD99A22));
    std::vector<std::array<float, 2>> star;
    for (int k = 0; k < 10; ++k) {
        const float a = -1.5707963f + 3.14159265f * k / 5, r = k % 2 ? 12.0f : 28.0f;
        star.push_back({64 + r * std::cos(a), 62 + r * std::sin(a)});
    }
    // The star is not convex: its five points are drawn as triangles around the middle.
    for (int k = 0; k < 10; k += 2) {
        const auto& tip = star[static_cast<size_t>(k)];
        const auto& l = star[static_cast<size_t>((k + 9) % 10)];
        const auto& r = star[static_cast<size_t>((k + 1) % 10)];
        c.fill([&](float x, float y) { return polygon(x, y, {tip, r, {64, 62}, l}); }, hex(0xFFE89A));
    }
    c.fill([](float x, float y) { return circle(x, y, 64, 62, 12.5f); }, hex(0xFFE89A));
    c.fill([](float x, float y) { return capsule(x, y, 34, 40, 48, 26, 5); }, Rgba{1, 1, 1, 0.55f});
    return {"Coin", std::move(c), {0, 0, 0, 0}};
}

// The tutorial's hand: a pointing finger up, the thumb out, the other fingers folded; skin with
// a dark outline and a white cuff.
Texture hand() {
    Canvas c(128, 160);
    const auto shape = [](float x, float y, float grow) {
        float d = capsule(x, y, 54, 22, 54, 92, 12 + grow);                  // index finger, on the left
        d = std::min(d, roundedBox(x, y, 74, 110, 28 + grow, 28 + grow, 16));  // palm
        d = std::min(d, capsule(x, y, 50, 116, 30, 96, 10 + grow));            // thumb
        // The folded fingers: knuckles along the top of the palm, stepping down to the little one.
        for (int k = 0; k < 3; ++k) d = std::min(d, circle(x, y, 75 + k * 14.0f, 82 + k * 4.0f, 9.5f + grow));
        return d;
    };
    c.fill([&](float x, float y) { return shape(x, y, 5); }, hex(0x3A2A22));
    c.fill([&](float x, float y) { return shape(x, y, 0); }, [](float, float y) {
        const float t = std::clamp((y - 20) / 120, 0.0f, 1.0f);  // lighter at the fingertip
        return Rgba{1.0f, 0.87f - 0.08f * t, 0.74f - 0.1f * t, 1};
    });
    // The creases between the knuckles, and the nail's shine.
    for (int k = 0; k < 2; ++k)
        c.fill([k](float x, float y) { return capsule(x, y, 82 + k * 14.0f, 80 + k * 4.0f, 82 + k * 14.0f, 92 + k * 4.0f, 1.2f); },
               hex(0x3A2A22, 0.6f));
    c.fill([](float x, float y) { return capsule(x, y, 50, 20, 56, 16, 4); }, Rgba{1, 1, 1, 0.6f});
    c.fill([](float x, float y) { return roundedBox(x, y, 74, 146, 30, 10, 5); }, hex(0xFFFFFF));
    c.fill([](float x, float y) { return std::abs(roundedBox(x, y, 74, 146, 30, 10, 5)) - 2; }, hex(0x3A2A22));
    return {"Hand", std::move(c), {0, 0, 0, 0}};
}

// The upgrade rows' icons: the blade (a toothed disc), the carriage (a crate of hair) and speed
// (a double chevron).
Texture bladeIcon() {
    Canvas c(128, 128);
    std::vector<std::array<float, 2>> tooth;
    for (int k = 0; k < 12; ++k) {
        const float a0 = 6.2831853f * k / 12, a1 = a0 + 0.42f;
        c.fill([&](float x, float y) {
            return polygon(x, y, {{64 + 40 * std::cos(a0), 64 + 40 * std::sin(a0)},
                                  {64 + 58 * std::cos(a0 + 0.12f), 64 + 58 * std::sin(a0 + 0.12f)},
                                  {64 + 40 * std::cos(a1), 64 + 40 * std::sin(a1)},
                                  {64, 64}});
        }, hex(0x9AA3AE));
    }
    c.fill([](float x, float y) { return circle(x, y, 64, 64, 44); }, hex(0xC9D1DA));
    c.fill([](float x, float y) { return circle(x, y, 64, 64, 14); }, hex(0x4A5360));
    c.fill([](float x, float y) { return capsule(x, y, 40, 50, 54, 36, 4); }, Rgba{1, 1, 1, 0.7f});
    return {"IconBlade", std::move(c), {0, 0, 0, 0}};
}

Texture carriageIcon() {
    Canvas c(128, 128);
    for (int k = 0; k < 3; ++k)  // hair bundles on top
        c.fill([k](float x, float y) { return capsule(x, y, 30 + k * 24.0f, 46 - (k % 2) * 8.0f, 46 + k * 24.0f, 38, 12); },
               hex(k % 2 ? 0x6B4A36 : 0x57392A));
    c.fill([](float x, float y) { return roundedBox(x, y, 64, 82, 50, 26, 8); }, hex(0xB9783E));
    for (int k = 0; k < 3; ++k)
        c.fill([k](float x, float y) { return roundedBox(x, y, 34 + k * 30.0f, 82, 3, 22, 2); }, hex(0x8A5427));
    c.fill([](float x, float y) { return circle(x, y, 36, 112, 12); }, hex(0x2E2F33));
    c.fill([](float x, float y) { return circle(x, y, 92, 112, 12); }, hex(0x2E2F33));
    return {"IconCarriage", std::move(c), {0, 0, 0, 0}};
}

Texture speedIcon() {
    Canvas c(128, 128);
    for (float off : {22.0f, 58.0f}) {
        c.fill([off](float x, float y) { return capsule(x, y, off, 30, off + 32, 64, 11); }, hex(0xF2A230));
        c.fill([off](float x, float y) { return capsule(x, y, off + 32, 64, off, 98, 11); }, hex(0xF2A230));
    }
    c.fill([](float x, float y) { return capsule(x, y, 26, 32, 50, 56, 3); }, Rgba{1, 1, 1, 0.5f});
    return {"IconSpeed", std::move(c), {0, 0, 0, 0}};
}

// The joystick: a soft ring for its base and a disc with a rim for its knob.
Texture ring() {
    Canvas c(128, 128);
    c.fill([](float x, float y) { return circle(x, y, 64, 64, 60); }, Rgba{1, 1, 1, 0.25f});
    c.fill([](float x, float y) { return std::abs(circle(x, y, 64, 64, 56)) - 4; }, Rgba{1, 1, 1, 1});
    return {"Ring", std::move(c), {0, 0, 0, 0}};
}

Texture disc() {
    Canvas c(128, 128);
    c.fill([](float x, float y) { return circle(x, y, 64, 68, 56); }, Rgba{0, 0, 0, 0.25f}, 3.0f);
    c.fill([](float x, float y) { return circle(x, y, 64, 64, 56); }, Rgba{0.85f, 0.85f, 0.85f, 1});
    c.fill([](float x, float y) { return circle(x, y, 64, 60, 50); }, Rgba{1, 1, 1, 1});
    return {"Disc", std::move(c), {0, 0, 0, 0}};
}

std::string png(const Canvas& c) {
    std::string out;
    const auto writer = [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    const std::vector<unsigned char> bytes = c.bytes();
    stbi_write_png_to_func(writer, &out, c.width(), c.height(), 4, bytes.data(), c.width() * 4);
    return out;
}

std::string sprite(const Texture& t) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"type\": \"Sprite\", \"fields\": {\"texture\": \"ui/textures/%s.png\", \"rect\": [0, 0, %d, %d], "
                  "\"pivot\": [0.5, 0.5], \"pixelsPerUnit\": 100, \"border\": [%d, %d, %d, %d]}}\n",
                  t.name.c_str(), t.canvas.width(), t.canvas.height(), t.border[0], t.border[1], t.border[2],
                  t.border[3]);
    return text;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    fs::path assets;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc)
            assets = argv[++i];
        else if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else {
            std::fprintf(stderr, "usage: texgen --assets DIR [--check]\n");
            return 2;
        }
    }
    if (assets.empty()) {
        std::fprintf(stderr, "usage: texgen --assets DIR [--check]\n");
        return 2;
    }
    const Texture textures[] = {panel(), button(), coin(), hand(), bladeIcon(), carriageIcon(), speedIcon(), ring(), disc()};
    int differing = 0;
    for (const Texture& t : textures) {
        for (const auto& [path, text] : {std::pair{assets / "ui/textures" / (t.name + ".png"), png(t.canvas)},
                                         std::pair{assets / "ui/sprites" / (t.name + ".json"), sprite(t)}}) {
            if (check) {
                if (readAll(path) != text) {
                    std::fprintf(stderr, "%s: differs from what texgen draws\n", path.string().c_str());
                    ++differing;
                }
                continue;
            }
            fs::create_directories(path.parent_path());
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out) {
                std::fprintf(stderr, "%s: cannot be written\n", path.string().c_str());
                return 2;
            }
        }
    }
    if (differing) {
        std::fprintf(stderr, "%d file(s) are out of date: run the textures target\n", differing);
        return 1;
    }
    std::printf("texgen: %zu textures %s\n", std::size(textures), check ? "checked" : "written");
    return 0;
}
