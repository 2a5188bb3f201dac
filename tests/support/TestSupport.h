#pragma once
// Helpers shared by the tests: a fresh runtime per test and temporary folders.

#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace testing_support {

// Component-wise closeness of two vectors, printing both on failure.
void expectNear(const engine::Vector2& a, const engine::Vector2& b, float eps);
void expectNear(const engine::Vector3& a, const engine::Vector3& b, float eps);

// A temporary folder, removed with its contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // Writes `content` to `relative` (folders are made) and returns the full path.
    std::filesystem::path write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& p);
// The repository's assets folder.
std::filesystem::path assetsDir();

// A runtime for one test; ticks with 1/60 s frames by default.
class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest();
    ~RuntimeTest() override;
    void frames(int n, float dt = 1.0f / 60.0f) { rt->step(n, dt); }
    engine::Scene& scene() { return *scene_; }
    // The player quits (what is dirty is committed) and the game starts again on the same data
    // folder: a fresh runtime with no scene yet.
    void relaunch();

    TempDir dataDir;
    std::unique_ptr<engine::Runtime> rt;
    engine::Scene* scene_ = nullptr;
};

}  // namespace testing_support
