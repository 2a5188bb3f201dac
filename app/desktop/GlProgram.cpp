/*
 * Compiles a vertex and a fragment source, links them and hands out uniform locations. The
 * constructor does the work that can fail, so a finished object holds a linked program; on a
 * compile or link error it deletes what it has made and throws with the driver's log. Both stages
 * go through the same helpers, which first swap the version line for the one this context needs.
 */
#include "app/desktop/GlProgram.h"

#include "app/desktop/GlApi.h"
#include <fmt/format.h>

#include <stdexcept>

namespace desktop {

namespace {

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the closing NUL; a driver with no log reports 0, and the string
    // then still has one character.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log;
}

// The sources are written against GLSL 3.30; their version line becomes this context's header
// (GLSL ES 3.00 with default precisions in the browser).
std::string withHeader(std::string_view source) {
    if (source.substr(0, 8) == "#version") {
        // In "#version 330 core\nvoid" the newline is at 17, so the body starts at 18. A version
        // line without a newline leaves an empty body.
        const size_t eol = source.find('\n');
        source = eol == std::string_view::npos ? std::string_view() : source.substr(eol + 1);
    }
    return std::string(gl::shaderHeader()) + std::string(source);
}

GLuint compile(const std::string& name, GLenum type, std::string_view original) {
    const std::string source = withHeader(original);
    GLuint shader = glCreateShader(type);
    const char* text = source.data();
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::string log = shaderLog(shader);
        glDeleteShader(shader);
        throw std::runtime_error(fmt::format("[GlProgram::build] {0}: the {1} shader does not compile: {2}",
                                             name, type == GL_VERTEX_SHADER ? "vertex" : "fragment", log));
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(std::string name, std::string_view vertexSource, std::string_view fragmentSource)
    : name_(std::move(name)) {
    GLuint vs = compile(name_, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    try {
        fs = compile(name_, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        // No GlProgram owns the vertex shader yet, so it would leak if the fragment shader fails.
        glDeleteShader(vs);
        throw;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // The shaders are still attached, so this only marks them; GL frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program_, length, nullptr, log.data());
        // A destructor does not run for an object whose constructor throws, so the program is
        // deleted here.
        glDeleteProgram(program_);
        throw std::runtime_error(fmt::format("[GlProgram::build] {0}: does not link: {1}", name_, log));
    }
}

GlProgram::~GlProgram() {
    if (program_) glDeleteProgram(program_);
}

void GlProgram::use() const { glUseProgram(program_); }

int GlProgram::uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    const int loc = glGetUniformLocation(program_, name);
    // A -1 is stored too, so a missing uniform asks the driver only once.
    uniforms_.emplace(name, loc);
    return loc;
}

}  // namespace desktop
