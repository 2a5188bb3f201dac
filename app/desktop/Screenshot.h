#pragma once
// Screenshots: the pixels of the frame just drawn (read from the back buffer before the swap),
// written as a PNG file.

#include <filesystem>
#include <string>
#include <vector>

namespace desktop {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // rows bottom-up, as OpenGL reads them
};

// The drawable's pixels as drawn so far this frame.
[[nodiscard]] Image captureFrame(int width, int height);
// Writes `image` top row first; makes missing folders. Returns an error text, empty on success.
[[nodiscard]] std::string writePng(const std::filesystem::path& file, const Image& image);
// A file name in `folder` that does not exist yet: trimlands-YYYYMMDD-HHMMSS[-n].png.
[[nodiscard]] std::filesystem::path nextScreenshotName(const std::filesystem::path& folder);

}  // namespace desktop
