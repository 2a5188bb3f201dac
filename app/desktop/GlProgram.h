#pragma once
// A linked OpenGL shader program built from vertex and fragment source, with cached uniform
// locations. Needs a current context for its whole life.

#include <string>
#include <string_view>
#include <unordered_map>

namespace desktop {

class GlProgram {
public:
    // Throws std::runtime_error ("[GlProgram::build] <name>: ...") with the compiler's log.
    GlProgram(std::string name, std::string_view vertexSource, std::string_view fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void use() const;
    [[nodiscard]] unsigned int id() const noexcept { return program_; }
    // -1 when the program has no such active uniform (setting it then does nothing).
    [[nodiscard]] int uniform(const char* name);

private:
    std::string name_;
    unsigned int program_ = 0;
    std::unordered_map<std::string, int> uniforms_;
};

}  // namespace desktop
