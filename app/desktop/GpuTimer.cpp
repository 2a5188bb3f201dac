#include "app/desktop/GpuTimer.h"

#include "app/desktop/GlApi.h"

namespace desktop {

// WebGL 2 offers no timestamp queries to pages: there the GPU time stays unknown.
#if TRIMLANDS_GLES
GpuTimer::GpuTimer() {
    (void)queries_;
    (void)pending_;
    (void)next_;
    (void)supported_;
}
GpuTimer::~GpuTimer() = default;
void GpuTimer::begin() {}
void GpuTimer::end() {}
#else
GpuTimer::GpuTimer() {
    supported_ = epoxy_gl_version() >= 33 || epoxy_has_gl_extension("GL_ARB_timer_query");
    if (supported_) glGenQueries(kFrames * 2, &queries_[0][0]);
}

GpuTimer::~GpuTimer() {
    if (supported_) glDeleteQueries(kFrames * 2, &queries_[0][0]);
}

void GpuTimer::begin() {
    if (!supported_) return;
    // The oldest slot is reused: collect its result first (it is kFrames frames old by now).
    if (pending_[next_]) {
        GLint available = 0;
        glGetQueryObjectiv(queries_[next_][1], GL_QUERY_RESULT_AVAILABLE, &available);
        if (available) {
            GLuint64 t0 = 0, t1 = 0;
            glGetQueryObjectui64v(queries_[next_][0], GL_QUERY_RESULT, &t0);
            glGetQueryObjectui64v(queries_[next_][1], GL_QUERY_RESULT, &t1);
            last_ = static_cast<double>(t1 - t0) * 1e-6;
        }
        pending_[next_] = false;
    }
    glQueryCounter(queries_[next_][0], GL_TIMESTAMP);
}

void GpuTimer::end() {
    if (!supported_) return;
    glQueryCounter(queries_[next_][1], GL_TIMESTAMP);
    pending_[next_] = true;
    next_ = (next_ + 1) % kFrames;
}
#endif

}  // namespace desktop
