// Fuzzes scene and template files: the input is loaded as a scene, and as a template that a scene
// includes (so it may include itself). Checked properties:
// - no input crashes, hangs, overflows the stack or trips the sanitizers;
// - bad content is reported as an error (the runners exit with 2), never anything worse.

#include "engine/assets/Resources.h"
#include "engine/assets/Scenes.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

enum class Mode { Off = 0, On = 1 };
ENGINE_ENUM(Mode, Mode::Off, Mode::On)

// A component with one field of each kind content files set.
struct Probe : engine::Component {
    Mode mode = Mode::Off;
    int value = 0;
    float speed = 0;
    std::string label;
    std::vector<engine::Vector3> points;
    engine::Ref<engine::SceneObject> other;
    static void reflect(engine::TypeBuilder<Probe>& t) {
        t.field("mode", &Probe::mode)
            .field("value", &Probe::value)
            .field("speed", &Probe::speed)
            .field("label", &Probe::label)
            .field("points", &Probe::points)
            .field("other", &Probe::other);
    }
};
ENGINE_TYPE(Probe, engine::Component)

// Made once, removed at exit (never destroyed before that: the exit handler still needs it).
const std::filesystem::path& assetsDir() {
    static const std::filesystem::path* dir = [] {
        char name[] = "/tmp/trimlands-fuzz-XXXXXX";
        const char* made = ::mkdtemp(name);
        if (!made) std::abort();
        auto* d = new std::filesystem::path(made);
        std::filesystem::create_directories(*d / "templates");
        std::ofstream(*d / "build.json") << R"({"scenes":[]})";
        std::ofstream(*d / "templates/Leaf.json")
            << R"({"objects":[{"id":1,"name":"Leaf","components":[{"type":"Probe"}]}]})";
        std::atexit([] { std::filesystem::remove_all(*dir); });
        return d;
    }();
    return *dir;
}

void load(const std::string& text) {
    engine::RuntimeOptions o;
    o.assetsDir = assetsDir();
    engine::Runtime rt(o);
    rt.onLoadError = [](const std::string&) {};
    try {
        engine::Scenes::loadFromText(text, "scenes/Fuzz");
        rt.tick(1.0f / 60.0f);
        rt.tick(1.0f / 60.0f);
    } catch (const std::exception&) {
    }
    try {
        (void)engine::Resources::loadTemplate("templates/Fuzz");
    } catch (const std::exception&) {
    }
    try {
        engine::Scenes::loadFromText(R"({"objects":[{"id":1,"template":"templates/Fuzz"}]})",
                                     "scenes/Includer");
        rt.tick(1.0f / 60.0f);
    } catch (const std::exception&) {
    }
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static engine::LogCapture quiet;  // the errors of bad content are expected
    quiet.clear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(fuzz::assetsDir() / "templates/Fuzz.json", std::ios::binary | std::ios::trunc) << text;
    fuzz::load(text);
    return 0;
}
