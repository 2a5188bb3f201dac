/*
 * Picks the data folder from the first source that yields a usable value, makes the path absolute
 * and tidy, then creates the folder. Environment reads go through the env function, so the same
 * choice runs against the real process or a substitute. The chosen source is remembered only for
 * error messages.
 */
#include "engine/platform/DataDir.h"

#include <fmt/format.h>

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <stdexcept>

namespace engine {
namespace fs = std::filesystem;

std::optional<std::string> DataDir::processEnvironment(const char* name) {
    if (const char* v = std::getenv(name)) return std::string(v);
    // Reached only when the variable is missing: a HOME set to an empty string is returned above
    // as it is, without asking the user database.
    if (std::string_view(name) == "HOME") {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return std::string(pw->pw_dir);
    }
    return std::nullopt;
}

fs::path DataDir::resolve(const std::optional<std::string>& commandLineValue) {
    return resolve(commandLineValue, &DataDir::processEnvironment);
}

fs::path DataDir::resolve(const std::optional<std::string>& commandLineValue, const Environment& env) {
    auto nonEmpty = [&](const char* name) -> std::optional<std::string> {
        auto v = env(name);
        // Turning empty into nullopt lets the chain below move on to the next source.
        if (v && v->empty()) return std::nullopt;
        return v;
    };
    fs::path chosen;
    std::string source;
    if (commandLineValue && !commandLineValue->empty()) {
        chosen = *commandLineValue;
        source = "--data-dir";
    } else if (auto v = nonEmpty("TRIMLANDS_DATA_DIR")) {
        chosen = *v;
        source = "TRIMLANDS_DATA_DIR";
    } else if (auto xdg = nonEmpty("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
        // A relative XDG_DATA_HOME fails the test above and falls through to HOME.
        chosen = fs::path(*xdg) / "trimlands";
        source = "XDG_DATA_HOME";
    } else if (auto home = nonEmpty("HOME")) {
        chosen = fs::path(*home) / ".local" / "share" / "trimlands";
        source = "HOME";
    } else {
        throw std::runtime_error(
            "[DataDir::resolve] no data folder: pass --data-dir or set TRIMLANDS_DATA_DIR, XDG_DATA_HOME or "
            "HOME");
    }
    std::error_code ec;
    chosen = fs::absolute(chosen, ec).lexically_normal();
    // For example "/data/./saves/" normalises to "/data/saves/" and ends as "/data/saves"; the
    // root "/" has no relative part and stays.
    if (!chosen.has_filename() && chosen.has_relative_path()) chosen = chosen.parent_path();  // "x/" -> "x"
    if (ec)
        throw std::runtime_error(
            fmt::format("[DataDir::resolve] the data folder {0} (from {1}) cannot be made absolute: {2}",
                        chosen.string(), source, ec.message()));
    // A folder that already exists is not an error here, so repeated starts succeed.
    fs::create_directories(chosen, ec);
    if (ec || !fs::is_directory(chosen)) {
        throw std::runtime_error(
            fmt::format("[DataDir::resolve] the data folder {0} (from {1}) cannot be created: {2}",
                        chosen.string(), source, ec ? ec.message() : "it is not a folder"));
    }
    return chosen;
}

}  // namespace engine
