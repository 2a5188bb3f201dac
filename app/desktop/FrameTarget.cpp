#include "app/desktop/FrameTarget.h"

#include "app/desktop/SceneShaders.h"
#include "engine/core/Log.h"

#include "app/desktop/GlApi.h"

#include <algorithm>

namespace desktop {

FrameTarget::FrameTarget(int samples, bool edgeFilter) : wanted_(std::max(samples, 1)) {
    GLint most = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    wanted_ = std::min(wanted_, std::max(most, 1));
    glGenVertexArrays(1, &vao_);
    // GLSL ES 3.00 has no multisampled samplers: there the samples are resolved by a blit.
    if (!gl::kEs)
        resolve_ = std::make_unique<GlProgram>("resolve", shaders::presentVertex(), shaders::presentFragment(true));
#if !TRIMLANDS_GLES
    displayReads_ = epoxy_has_gl_extension("GL_EXT_texture_sRGB_decode");
#endif
    copy_ = std::make_unique<GlProgram>("present", shaders::presentVertex(),
                                        shaders::presentFragment(false, displayReads_));
    if (edgeFilter && wanted_ == 1)
        filter_ = std::make_unique<GlProgram>("edge filter", shaders::presentVertex(),
                                              shaders::edgeFilterFragment(displayReads_));
}

FrameTarget::~FrameTarget() {
    release();
    glDeleteVertexArrays(1, &vao_);
}

void FrameTarget::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (msColor_) glDeleteRenderbuffers(1, &msColor_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    fbo_ = color_ = depth_ = msColor_ = resolveFbo_ = 0;
    offscreen_ = false;
}

bool FrameTarget::make(int width, int height, int samples) {
    release();
#if TRIMLANDS_GLES
    if (samples > 1) {
        glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glGenRenderbuffers(1, &msColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_SRGB8_ALPHA8, width, height);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return finish(ok, samples);
    }
    const GLenum target = GL_TEXTURE_2D;
#else
    const GLenum target = samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
#endif
    glGenTextures(1, &color_);
    glBindTexture(target, color_);
    if (samples > 1) {
#if !TRIMLANDS_GLES
        glTexImage2DMultisample(target, samples, GL_SRGB8_ALPHA8, width, height, GL_TRUE);
#endif
    } else {
        glTexImage2D(target, 0, GL_SRGB8_ALPHA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The edge filter reads between pixels.
        const GLint filter = filter_ ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#if !TRIMLANDS_GLES
        if (displayReads_) glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
#endif
    }
    glBindTexture(target, 0);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return finish(ok, samples);
}

bool FrameTarget::finish(bool complete, int samples) {
    // Errors of a refused format must not linger for later checks.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!complete) {
        release();
        return false;
    }
    offscreen_ = true;
    samples_ = samples;
    return true;
}

void FrameTarget::begin(int width, int height) {
    if (!gaveUp_ && (width != width_ || height != height_ || !offscreen_)) {
        width_ = width;
        height_ = height;
        bool ok = false;
        for (int n = wanted_; n >= 1 && !ok; n = n > 1 ? n / 2 : 0) ok = make(width, height, n);
        if (!ok) {
            gaveUp_ = true;
            samples_ = 1;
            engine::Log::warning(
                "[FrameTarget::begin] the driver offers no offscreen sRGB buffer: drawing straight into "
                "the window without multisampling");
        } else if (samples_ < wanted_) {
            engine::Log::infoFormat("[FrameTarget::begin] {0} samples per pixel (fewer than the {1} asked for)",
                                    samples_, wanted_);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? fbo_ : 0);
    if (offscreen_) gl::framebufferSrgb(true);
}

void FrameTarget::present() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::framebufferSrgb(false);
    if (!offscreen_) return;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glViewport(0, 0, width_, height_);
#if TRIMLANDS_GLES
    if (resolveFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    const bool textureSampled = false;
#else
    const bool textureSampled = samples_ > 1;
#endif
    GlProgram& p = textureSampled ? *resolve_ : filtersEdges() ? *filter_ : *copy_;
    p.use();
    glUniform1i(p.uniform("uColor"), 0);
    glUniform1i(p.uniform("uSamples"), samples_);
    glUniform2f(p.uniform("uTexel"), 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
    glActiveTexture(GL_TEXTURE0);
    const GLenum target = textureSampled ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    glBindTexture(target, color_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(target, 0);
    glDepthMask(GL_TRUE);
}

}  // namespace desktop
