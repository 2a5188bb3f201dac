#pragma once
// Where the 3D part of a frame is drawn before it reaches the window: an offscreen multisampled
// colour buffer that stores linear light with sRGB encoding (so blending happens in linear light),
// and its depth buffer. present() averages the samples in linear light and writes display values
// into the window's framebuffer, where the UI is drawn on top. (A shader does the resolve: on the
// software rasteriser it measured cheaper than framebuffer blits through a resolve buffer.)
//
// Fallbacks, in order, when the driver refuses: fewer samples, then one sample, then no offscreen
// buffer at all (drawing straight into the window; the shaders then encode their output
// themselves, see encodesInShader()). Needs a current context for its whole life.
//
// With the edge filter (one sample per pixel), present() smooths the edges of the picture instead:
// where the brightness around a pixel changes steeply it blends the pixel with its neighbours
// along the edge.

#include "app/desktop/GlProgram.h"

#include <memory>

namespace desktop {

class FrameTarget {
public:
    // `samples`: wanted samples per pixel (0 or 1: none); capped at what the driver offers.
    // `edgeFilter`: smooth the edges in present() (only without multisampling).
    explicit FrameTarget(int samples, bool edgeFilter = false);
    ~FrameTarget();
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    // Binds the scene buffer of `width` x `height` pixels (remade when the size changes) and turns
    // sRGB encoding of writes on.
    void begin(int width, int height);
    // Resolves into the window's framebuffer, which stays bound, with sRGB encoding off.
    void present();

    // Samples per pixel in use (1 without multisampling).
    [[nodiscard]] int samples() const noexcept { return samples_; }
    // Whether present() runs the edge filter.
    [[nodiscard]] bool filtersEdges() const noexcept { return filter_ && samples_ == 1 && offscreen_; }
    // Whether shaders must encode linear light to display values themselves (no sRGB buffer).
    [[nodiscard]] bool encodesInShader() const noexcept { return !offscreen_; }

private:
    bool make(int width, int height, int samples);
    // The end of `make`: keeps the target when its framebuffer is complete, else lets it go.
    bool finish(bool complete, int samples);
    void release();

    int wanted_;
    int samples_ = 1;
    int width_ = 0, height_ = 0;
    bool offscreen_ = false;
    bool gaveUp_ = false;
    unsigned int fbo_ = 0, color_ = 0, depth_ = 0, vao_ = 0;
    // OpenGL ES has no multisampled textures: the samples live in a renderbuffer that present()
    // blits into color_ (behind resolveFbo_) first.
    unsigned int msColor_ = 0, resolveFbo_ = 0;
    std::unique_ptr<GlProgram> resolve_, copy_, filter_;
    // One sample per pixel is read back undecoded (display values as stored): no conversion per
    // pixel. Where the driver can (desktop OpenGL with sRGB decode control).
    bool displayReads_ = false;
};

}  // namespace desktop
