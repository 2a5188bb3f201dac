/*
 * Gives the tests a runtime of their own on a temporary data folder, along with file and vector
 * helpers. RuntimeTest builds its runtime from the shared assets folder and its TempDir, and
 * relaunch() starts a second one on the same data, so a test can see what was saved.
 */
#include "tests/support/TestSupport.h"

#include <unistd.h>
#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

namespace testing_support {

TempDir::TempDir() {
    // The process id separates test processes running side by side, the counter folders within one
    // process, and the random number leftovers of an earlier process with the same id.
    static std::atomic<int> counter{0};
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("trimlands-test-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(counter++) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code the removal does not throw on a file system error, which in a destructor
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& content) const {
    const auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
    return p;
}

void expectNear(const engine::Vector2& a, const engine::Vector2& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps) << engine::math::toString(a) << " vs " << engine::math::toString(b);
    EXPECT_NEAR(a.y, b.y, eps) << engine::math::toString(a) << " vs " << engine::math::toString(b);
}

void expectNear(const engine::Vector3& a, const engine::Vector3& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps) << engine::math::toString(a) << " vs " << engine::math::toString(b);
    EXPECT_NEAR(a.y, b.y, eps) << engine::math::toString(a) << " vs " << engine::math::toString(b);
    EXPECT_NEAR(a.z, b.z, eps) << engine::math::toString(a) << " vs " << engine::math::toString(b);
}

std::string readFile(const std::filesystem::path& p) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::filesystem::path assetsDir() {
    if (const char* env = std::getenv("TRIMLANDS_ASSETS")) return env;
    return std::filesystem::path(TRIMLANDS_SOURCE_DIR) / "assets";
}

namespace {

engine::RuntimeOptions runtimeOptions(const TempDir& dataDir) {
    engine::RuntimeOptions o;
    o.assetsDir = assetsDir();
    o.dataDir = dataDir.path();
    return o;
}

}  // namespace

RuntimeTest::RuntimeTest() {
    rt = std::make_unique<engine::Runtime>(runtimeOptions(dataDir));
    scene_ = &rt->createScene("Test");
}

void RuntimeTest::relaunch() {
    if (rt) rt->quit();
    // Cleared because it points into the runtime about to go; scene() must not be used until a new
    // scene is set.
    scene_ = nullptr;
    // Ends the old runtime before the new one is built; assigning alone would have both alive for
    // a moment.
    rt.reset();
    rt = std::make_unique<engine::Runtime>(runtimeOptions(dataDir));
}

// The runtime goes before dataDir deletes the folder it works on.
RuntimeTest::~RuntimeTest() { rt.reset(); }

}  // namespace testing_support
