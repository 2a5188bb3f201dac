#include "app/desktop/FontLocator.h"

#include <fmt/format.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace desktop {

FontLocator::FontLocator(std::vector<fs::path> roots) : roots_(std::move(roots)) {}

FontLocator FontLocator::system(const fs::path& extraFolder) {
    std::vector<fs::path> roots;
    if (!extraFolder.empty()) roots.push_back(extraFolder);
    if (const char* home = std::getenv("HOME"); home && *home) {
        roots.push_back(fs::path(home) / ".local/share/fonts");
        roots.push_back(fs::path(home) / ".fonts");
    }
    roots.emplace_back("/usr/local/share/fonts");
    roots.emplace_back("/usr/share/fonts");
    return FontLocator(std::move(roots));
}

std::optional<fs::path> FontLocator::find(const std::string& fileName) const {
    for (const fs::path& root : roots_) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        if (fs::path direct = root / fileName; fs::is_regular_file(direct, ec)) return direct;
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            if (it->path().filename() == fileName && it->is_regular_file(ec)) return it->path();
        }
    }
    return std::nullopt;
}

fs::path FontLocator::require(const std::string& fileName) const {
    if (auto found = find(fileName)) return *found;
    std::string searched;
    for (const fs::path& r : roots_) searched += (searched.empty() ? "" : ", ") + r.string();
    throw std::runtime_error(fmt::format(
        "[FontLocator::require] font file '{0}' not found in {1}; install the fonts-dejavu-core package "
        "or give a folder that holds it with --font-dir",
        fileName, searched.empty() ? std::string("(no folders)") : searched));
}

}  // namespace desktop
