#pragma once
// The persistent data folder (save data, preferences, analytics records). Chosen in this order:
// the --data-dir command-line value, the TRIMLANDS_DATA_DIR environment variable,
// $XDG_DATA_HOME/trimlands (an absolute XDG_DATA_HOME only), ~/.local/share/trimlands.
// Empty values count as unset. The folder is made when missing and returned as an absolute path.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {

class DataDir {
public:
    // Reads one environment variable; nullopt when unset.
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    // Throws std::runtime_error ("[DataDir::resolve] ...") when no folder can be chosen or made.
    [[nodiscard]] static std::filesystem::path resolve(
        const std::optional<std::string>& commandLineValue = std::nullopt);
    // The same with the environment read through `env` (tests, tools).
    [[nodiscard]] static std::filesystem::path resolve(const std::optional<std::string>& commandLineValue,
                                                       const Environment& env);
    // The process environment, with HOME taken from the user database when unset.
    [[nodiscard]] static std::optional<std::string> processEnvironment(const char* name);
};

}  // namespace engine
