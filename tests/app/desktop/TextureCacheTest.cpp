/*
 * Checks how a texture path from game data becomes a file under the assets folder, or an empty
 * path when it is refused.
 */
#include "app/desktop/TextureCache.h"

#include <gtest/gtest.h>

namespace {

TEST(TextureCacheTest, TexturePathsStayInsideTheAssetsFolder) {
    const std::filesystem::path assets = "/game/assets";
    // A ".." part is refused even where the result would stay inside, as in the second case; a "."
    // part is dropped.
    const struct {
        const char* path;
        const char* file;  // empty: refused
    } cases[] = {
        {"textures/hair.png", "/game/assets/textures/hair.png"},
        {"./textures/a/../hair.png", ""},
        {"textures/./hair.png", "/game/assets/textures/hair.png"},
        {"/etc/passwd", ""},
        {"../outside.png", ""},
        {"textures/../../outside.png", ""},
        {"textures\\..\\..\\outside.png", ""},
        {".", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktop::TextureCache::fileFor(assets, c.path), std::filesystem::path(c.file)) << c.path;
}

}  // namespace
