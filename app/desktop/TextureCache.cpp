/*
 * Makes OpenGL textures from image files and from sprites' own pixels, and hands out references to
 * the cached entries. get() maps a path to its texture and stores a copy of the white texture for
 * a path that fails, so the file is not tried again. forSprite() uploads a sprite's pixels again
 * when its version changes, and sweep() frees the textures of sprites that no longer exist. The
 * constructor and destructor call OpenGL too, so the context must be current for the object's
 * whole life.
 */
#include "app/desktop/TextureCache.h"

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

#include "app/desktop/GlApi.h"
#include <stb_image.h>

namespace desktop {

TextureCache::TextureCache(std::filesystem::path assetsDir) : assetsDir_(std::move(assetsDir)) {
    const unsigned char pixel[4] = {255, 255, 255, 255};
    white_ = create(1, 1, pixel, false);
}

TextureCache::~TextureCache() {
    // Failed paths hold white_'s id; they are skipped so that white is deleted once, at the end.
    for (auto& [path, t] : textures_)
        if (t.id != white_.id) destroy(t);
    for (auto& [sprite, st] : spriteTextures_) destroy(st.texture);
    destroy(white_);
}

Texture TextureCache::create(int width, int height, const void* rgba, bool mipmaps) {
    Texture t;
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The mipmap filter needs the levels generated below, after the upload; without them the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Textures without mipmaps, such as rendered text, clamp so that filtering at one edge does
    // not pick up the opposite one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mipmaps ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mipmaps ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

void TextureCache::destroy(Texture& t) {
    if (t.id) glDeleteTextures(1, &t.id);
    // A zero id makes a second destroy() harmless and tells forSprite() that there is nothing to
    // reuse.
    t.id = 0;
}

const Texture& TextureCache::get(const std::string& path) {
    if (path.empty()) return white_;
    // The key is the path as written, so two spellings of one file are loaded separately.
    // References stay valid while the map grows.
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;
    const std::filesystem::path file = fileFor(assetsDir_, path);
    if (file.empty()) {
        engine::Log::errorFormat(
            "[TextureCache::get] the texture '{0}' is not a path inside the assets folder", path);
        return textures_.emplace(path, white_).first->second;
    }
    std::string bytes;
    try {
        bytes = engine::FileSystem::readText(file);
    } catch (const std::exception& e) {
        engine::Log::errorFormat("[TextureCache::get] cannot read the texture '{0}': {1}", file.string(),
                                 e.what());
        return textures_.emplace(path, white_).first->second;
    }
    int w = 0, h = 0, channels = 0;
    // Image rows run top-down; OpenGL's texture origin is the bottom-left corner.
    stbi_set_flip_vertically_on_load(1);
    // Four channels are forced whatever the file has, to match the RGBA layout create() uploads.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        engine::Log::errorFormat("[TextureCache::get] cannot read the texture '{0}': {1}", file.string(),
                                 stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
        return textures_.emplace(path, white_).first->second;
    }
    Texture t = create(w, h, data, true);
    stbi_image_free(data);
    return textures_.emplace(path, t).first->second;
}

std::filesystem::path TextureCache::fileFor(const std::filesystem::path& assetsDir, const std::string& path) {
    // Content names its textures inside the assets folder, like every other path it holds.
    const std::filesystem::path p(path);
    // On Windows "C:a.png" is not absolute yet has a root name, hence both tests. Backslashes are
    // refused everywhere, as only some platforms treat them as separators.
    if (p.is_absolute() || p.has_root_name() || path.find('\\') != std::string::npos) return {};
    for (const auto& part : p)
        if (part == "..") return {};
    const std::filesystem::path relative = p.lexically_normal();
    // With ".." already refused, "ui/./a.png" becomes "ui/a.png", while "." would name the folder
    // itself and gives an empty path.
    if (relative.empty() || relative == ".") return {};
    return assetsDir / relative;
}

const Texture& TextureCache::forSprite(const engine::Sprite& sprite) {
    if (sprite.pixels().empty()) return get(sprite.texture);
    SpriteTexture& st = spriteTextures_[&sprite];
    // The key is only an address, which a later sprite may get again, so the entry must also refer
    // to this sprite at its current version. A new entry has id 0 and falls through to the upload.
    if (st.texture.id && st.sprite.get() == &sprite && st.version == sprite.version()) return st.texture;
    destroy(st.texture);
    st.texture = create(sprite.pixelWidth(), sprite.pixelHeight(), sprite.pixels().data(), true);
    st.sprite.reset(&sprite);
    st.version = sprite.version();
    return st.texture;
}

void TextureCache::sweep() {
    for (auto it = spriteTextures_.begin(); it != spriteTextures_.end();) {
        if (!it->second.sprite.get()) {
            destroy(it->second.texture);
            it = spriteTextures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace desktop
