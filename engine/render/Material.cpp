/*
 * Stores a material's settings and passes them to and from files. Each setter changes its member
 * and then calls touch(); copyPropertiesFrom() copies the members in one go and calls it once. The
 * main colour has no member of its own but sits in the colour map under kMainColor, so color() and
 * getColor("_Color") agree, and reflect() has to keep the "color" and "colors" properties from
 * overwriting each other.
 */
#include "engine/render/Material.h"

#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

namespace engine {

Material::Material() = default;
Material::~Material() = default;

std::shared_ptr<Material> Material::create(std::string shader) {
    auto m = makeShared<Material>();
    m->setName("Material");
    m->shader_ = std::move(shader);
    return m;
}

std::shared_ptr<Material> Material::instantiate(const Material& source) {
    auto m = makeShared<Material>();
    m->setName(source.name() + " (Instance)");
    m->copyPropertiesFrom(source);
    return m;
}

void Material::copyPropertiesFrom(const Material& source) {
    // Copying onto itself would change nothing, so it returns before touch().
    if (&source == this) return;
    shader_ = source.shader_;
    renderQueue_ = source.renderQueue_;
    mainTexture_ = source.mainTexture_;
    floats_ = source.floats_;
    colors_ = source.colors_;
    touch();
}

void Material::setShader(std::string shader) {
    shader_ = std::move(shader);
    touch();
}

void Material::setRenderQueue(int queue) {
    renderQueue_ = queue;
    touch();
}

void Material::setMainTexture(std::string path) {
    mainTexture_ = std::move(path);
    touch();
}

void Material::setFloat(std::string_view name, float value) {
    // The map's std::less<> lets find() take the string_view directly; a std::string is built only
    // when the name is new.
    auto it = floats_.find(name);
    if (it == floats_.end())
        floats_.emplace(std::string(name), value);
    else
        it->second = value;
    touch();
}

float Material::getFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::setColor(std::string_view name, const Color& value) {
    auto it = colors_.find(name);
    if (it == colors_.end())
        colors_.emplace(std::string(name), value);
    else
        it->second = value;
    touch();
}

Color Material::getColor(std::string_view name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::clear() : it->second;
}

bool Material::hasFloat(std::string_view name) const { return floats_.find(name) != floats_.end(); }
bool Material::hasColor(std::string_view name) const { return colors_.find(name) != colors_.end(); }

void Material::reflect(TypeBuilder<Material>& t) {
    t.property<std::string>(
         "shader", [](const Material& m) { return m.shader_; },
         [](Material& m, const std::string& s) { m.setShader(s); })
        .property<int>(
            "renderQueue", [](const Material& m) { return m.renderQueue_; },
            [](Material& m, const int& q) { m.setRenderQueue(q); })
        .property<std::string>(
            "mainTexture", [](const Material& m) { return m.mainTexture_; },
            [](Material& m, const std::string& p) { m.setMainTexture(p); })
        .property<Value>(
            "floats",
            [](const Material& m) {
                Value v = Value::object();
                for (const auto& [k, f] : m.floats_) v.set(k, Value(f));
                return v;
            },
            [](Material& m, const Value& v) {
                if (!v.isObject()) detail::fieldTypeError("an object of named numbers", v);
                // The file's object replaces the whole set: with {"_Alpha": 1}, a float named
                // "_Cutoff" that was set earlier is gone afterwards.
                m.floats_.clear();
                for (const auto& [k, f] : v.members()) {
                    if (!f.isNumber()) detail::fieldError(fmt::format("'{0}': expected a number", k));
                    m.setFloat(k, static_cast<float>(f.asDouble()));
                }
            })
        .property<Value>(
            "colors",
            [](const Material& m) {
                Value v = Value::object();
                WriteContext ctx;
                // The main colour is left out because the "color" property below writes it;
                // otherwise it would appear twice in the file.
                for (const auto& [k, c] : m.colors_)
                    if (k != kMainColor) v.set(k, FieldCodec<Color>::write(c, ctx));
                return v;
            },
            [](Material& m, const Value& v) {
                if (!v.isObject()) detail::fieldTypeError("an object of named colours", v);
                ReadContext ctx;
                // The main colour is put aside and restored around the clear(), so it survives
                // whichever of "color" and "colors" is read first. If "color" made it red and
                // "colors" holds just "_EmissionColor", it is still red afterwards; a "_Color"
                // entry in "colors" replaces it through setColor().
                const Color main = m.color();
                m.colors_.clear();
                m.colors_.emplace(std::string(kMainColor), main);
                for (const auto& [k, c] : v.members()) {
                    Color col;
                    try {
                        FieldCodec<Color>::read(col, c, ctx);
                    } catch (const std::exception& e) {
                        // Rewords the codec's error to start with the parameter's name, since the
                        // codec is given only the value.
                        detail::fieldError(fmt::format("'{0}': {1}", k, e.what()));
                    }
                    m.setColor(k, col);
                }
            })
        .property<Color>(
            "color", [](const Material& m) { return m.color(); },
            [](Material& m, const Color& c) { m.setColor(c); });
}

ENGINE_TYPE(Material, Asset)

}  // namespace engine
