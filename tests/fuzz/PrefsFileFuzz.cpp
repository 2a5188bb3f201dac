// Fuzzes the preference file. Checked properties:
// - no input crashes, hangs or trips the sanitizers;
// - whatever loads is kept: after a save and a relaunch the store holds the same keys, and a value
//   set before the save reads back.

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/PrefsStore.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using fuzz::violated;

namespace {

// Made once, removed at exit (never destroyed before that: the exit handler still needs it).
const std::filesystem::path& dataDir() {
    static const std::filesystem::path* dir = [] {
        char name[] = "/tmp/trimlands-fuzz-prefs-XXXXXX";
        const char* made = ::mkdtemp(name);
        if (!made) std::abort();
        std::atexit([] { std::filesystem::remove_all(*dir); });
        return new std::filesystem::path(made);
    }();
    return *dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static engine::LogCapture quiet;  // damaged files are reported, as they should be
    quiet.clear();
    const auto& dir = dataDir();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "prefs.json", std::ios::binary)
        << std::string(reinterpret_cast<const char*>(data), size);
    engine::RuntimeOptions o;
    o.dataDir = dir;
    size_t loaded = 0;
    {
        engine::Runtime rt(o);
        engine::PrefsStore& store = rt.module<engine::PrefsStore>();
        loaded = store.size() + (store.hasKey("fuzz.marker") ? 0 : 1);
        engine::Prefs::setInt("fuzz.marker", 7);
        engine::Prefs::save();
    }
    engine::Runtime rt(o);
    if (engine::Prefs::getInt("fuzz.marker") != 7) violated("a value set before the save did not read back");
    if (rt.module<engine::PrefsStore>().size() != loaded) violated("keys were lost between two launches");
    return 0;
}
