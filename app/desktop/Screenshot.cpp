/*
 * Reads the back buffer into memory, writes such an image as a PNG and picks a free file name;
 * rows stay bottom-up until the PNG writer flips them.
 */
#include "app/desktop/Screenshot.h"

#include "app/desktop/GlApi.h"
#include <fmt/format.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

namespace desktop {

Image captureFrame(int width, int height) {
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // The buffer has no room for row padding: an alignment of 8 would stretch a row of 3 pixels
    // from 12 to 16 bytes and write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    // The window has no alpha worth keeping: a PNG of it is opaque.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

std::string writePng(const std::filesystem::path& file, const Image& image) {
    if (image.width <= 0 || image.height <= 0) return "the image is empty";
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
        return fmt::format("cannot make the folder '{0}': {1}", file.parent_path().string(), ec.message());
    stbi_flip_vertically_on_write(1);
    // Cleared so that an error left by an earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    const int ok = stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                                  image.width * 4);
    if (!ok)
        return fmt::format("cannot write '{0}': {1}", file.string(), errno ? std::strerror(errno) : "failed");
    return {};
}

std::filesystem::path nextScreenshotName(const std::filesystem::path& folder) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::filesystem::path p = folder / fmt::format("trimlands-{0}.png", stamp);
    // A second shot within the same second gets the suffix -2, the next -3.
    for (int n = 2; std::filesystem::exists(p); ++n)
        p = folder / fmt::format("trimlands-{0}-{1}.png", stamp, n);
    return p;
}

}  // namespace desktop
