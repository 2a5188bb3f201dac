#pragma once
// The OpenGL API the renderer's files draw with: desktop OpenGL 3.3 core through libepoxy, or
// OpenGL ES 3.0 in the browser build (WebGL 2). One code path: the few calls that differ go
// through the functions below, and every shader source starts with shaderHeader().

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#define TRIMLANDS_GLES 1
// Named by shared code paths that ES never takes (multisampled textures are ES 3.1).
#ifndef GL_TEXTURE_2D_MULTISAMPLE
#define GL_TEXTURE_2D_MULTISAMPLE 0x9100
#endif
#else
#include <epoxy/gl.h>
#define TRIMLANDS_GLES 0
#endif

namespace desktop::gl {

// True on OpenGL ES 3.0 / WebGL 2.
constexpr bool kEs = TRIMLANDS_GLES != 0;

// The first lines of every shader: the GLSL version, and on ES the default precisions.
constexpr const char* shaderHeader() {
    return kEs ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp "
                 "sampler2DShadow;\n"
               : "#version 330 core\n";
}

// Writing linear colours into an sRGB buffer: switchable on desktop, always on in ES (the
// buffer's format decides there).
inline void framebufferSrgb(bool on) {
#if TRIMLANDS_GLES
    (void)on;
#else
    if (on)
        glEnable(GL_FRAMEBUFFER_SRGB);
    else
        glDisable(GL_FRAMEBUFFER_SRGB);
#endif
}

// A framebuffer with no colour output (a depth-only pass).
inline void drawNoColour() {
#if TRIMLANDS_GLES
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
#else
    glDrawBuffer(GL_NONE);
#endif
}

}  // namespace desktop::gl
