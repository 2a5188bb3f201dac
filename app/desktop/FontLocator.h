#pragma once
// Finds font files in the system's font folders without fontconfig: a recursive search of the usual
// roots for a file name such as "DejaVuSans.ttf".

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

class FontLocator {
public:
    // `roots` are searched in order; the first file of that name found wins.
    explicit FontLocator(std::vector<std::filesystem::path> roots);
    // An extra folder given on the command line (may be empty), then the user's and the system's
    // font folders: ~/.local/share/fonts, ~/.fonts, /usr/local/share/fonts, /usr/share/fonts.
    [[nodiscard]] static FontLocator system(const std::filesystem::path& extraFolder = {});

    [[nodiscard]] std::optional<std::filesystem::path> find(const std::string& fileName) const;
    // Like find, but throws std::runtime_error naming the file, the folders searched and the fix.
    [[nodiscard]] std::filesystem::path require(const std::string& fileName) const;

    [[nodiscard]] const std::vector<std::filesystem::path>& roots() const noexcept { return roots_; }

private:
    std::vector<std::filesystem::path> roots_;
};

}  // namespace desktop
