#include "app/desktop/FrameTarget.h"

#include "app/desktop/SceneShaders.h"
#include "engine/core/Log.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace desktop {

FrameTarget::FrameTarget(int samples) : wanted_(std::max(samples, 1)) {
    GLint most = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    wanted_ = std::min(wanted_, std::max(most, 1));
    glGenVertexArrays(1, &vao_);
    resolve_ = std::make_unique<GlProgram>("resolve", shaders::presentVertex(), shaders::presentFragment(true));
    copy_ = std::make_unique<GlProgram>("present", shaders::presentVertex(), shaders::presentFragment(false));
}

FrameTarget::~FrameTarget() {
    release();
    glDeleteVertexArrays(1, &vao_);
}

void FrameTarget::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = color_ = depth_ = 0;
    offscreen_ = false;
}

bool FrameTarget::make(int width, int height, int samples) {
    release();
    const GLenum target = samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    glGenTextures(1, &color_);
    glBindTexture(target, color_);
    if (samples > 1) {
        glTexImage2DMultisample(target, samples, GL_SRGB8_ALPHA8, width, height, GL_TRUE);
    } else {
        glTexImage2D(target, 0, GL_SRGB8_ALPHA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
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
    // Errors of a refused format must not linger for later checks.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!ok) {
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
    if (offscreen_) glEnable(GL_FRAMEBUFFER_SRGB);
}

void FrameTarget::present() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_FRAMEBUFFER_SRGB);
    if (!offscreen_) return;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glViewport(0, 0, width_, height_);
    GlProgram& p = samples_ > 1 ? *resolve_ : *copy_;
    p.use();
    glUniform1i(p.uniform("uColor"), 0);
    glUniform1i(p.uniform("uSamples"), samples_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(samples_ > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, color_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(samples_ > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, 0);
    glDepthMask(GL_TRUE);
}

}  // namespace desktop
