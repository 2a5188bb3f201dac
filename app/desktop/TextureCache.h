#pragma once
// Image files under the assets folder as OpenGL textures (PNG, JPEG, ... through stb_image), read
// once and kept for the run. A file that cannot be read is logged once and drawn as white.

#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"

#include <filesystem>
#include <string>
#include <unordered_map>

namespace desktop {

struct Texture {
    unsigned int id = 0;
    int width = 1, height = 1;
};

class TextureCache {
public:
    explicit TextureCache(std::filesystem::path assetsDir);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of `path` (relative to the assets folder); white when empty, unreadable or not a
    // path inside the assets folder.
    const Texture& get(const std::string& path);
    // The texture a sprite draws from: its attached pixels, else its texture file.
    const Texture& forSprite(const engine::Sprite& sprite);
    // Releases textures of sprites that are gone.
    void sweep();
    // A 1 x 1 white texture.
    [[nodiscard]] const Texture& white() const noexcept { return white_; }

    // The file `path` names under `assetsDir`, or empty when it is absolute or climbs out with "..".
    [[nodiscard]] static std::filesystem::path fileFor(const std::filesystem::path& assetsDir,
                                                       const std::string& path);

    // An RGBA8 texture from memory (rows bottom-up as OpenGL reads them unless flipped by the caller).
    static Texture create(int width, int height, const void* rgba, bool mipmaps);
    static void destroy(Texture& t);

private:
    std::filesystem::path assetsDir_;
    Texture white_;
    std::unordered_map<std::string, Texture> textures_;
    struct SpriteTexture {
        engine::Ref<const engine::Sprite> sprite;
        std::uint32_t version = 0;
        Texture texture;
    };
    std::unordered_map<const engine::Sprite*, SpriteTexture> spriteTextures_;
};

}  // namespace desktop
