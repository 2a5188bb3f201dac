#pragma once
// The preference store of one runtime: integer, float and text values by key, kept in
// "<data folder>/prefs.json". Loaded when the runtime first uses it; writes change memory only and
// are written to the file at the end of a frame, at most once per second of real time, and always
// on save(), once quitting has begun, and when the runtime goes. The file is replaced atomically.
// A value that does not fit its section is reported with its key and left out (the key reads as its
// default), every other key loads, and the file as it was is copied to "prefs.json.invalid-<n>"
// first. A file that is not preferences at all is reported, moved aside as "prefs.json.corrupt-<n>"
// and the store starts empty; so is one from a newer build ("prefs.json.newer-<n>").
// Reach it through the Prefs facade (or Runtime::current().module<PrefsStore>()).

#include "engine/core/Runtime.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class FileCommit;

class PrefsStore : public RuntimeModule {
public:
    // Seconds of real time between two flushes made at the end of frames.
    static constexpr double kFlushInterval = 1.0;
    static constexpr const char* kFileName = "prefs.json";

    // Loads "<options().dataDir>/prefs.json" of the current runtime. Without a data folder the
    // values live in memory only.
    PrefsStore();
    // Writes pending changes.
    ~PrefsStore() override;
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    [[nodiscard]] bool hasKey(std::string_view key) const;
    // A key holding another kind of value reads as the default.
    [[nodiscard]] int getInt(std::string_view key, int defaultValue = 0) const;
    [[nodiscard]] float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    [[nodiscard]] std::string getString(std::string_view key, const std::string& defaultValue = {}) const;
    // A set replaces whatever kind the key held. Keys and texts must be valid UTF-8, floats finite.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();
    // Writes pending changes now (nothing when nothing changed).
    void save();

    // Adds the pending changes to `commit` (whose root is `root`), so that they reach the file
    // together with the files of that commit; false when there is nothing to add. Call committed()
    // once the commit has succeeded.
    bool stageInto(FileCommit& commit, const std::filesystem::path& root);
    void committed();

    [[nodiscard]] const std::filesystem::path& filePath() const noexcept { return path_; }
    // Changes not yet in the file.
    [[nodiscard]] bool hasPendingChanges() const noexcept { return dirty_; }
    [[nodiscard]] size_t size() const noexcept { return values_.size(); }
    // Held, the end of a frame leaves pending changes to a commit that stages them (stageInto), so
    // that they never reach the disk apart from the files they belong with; save(), quitting and
    // the store's end still write them.
    void holdFrameFlush(bool held) noexcept { frameFlushHeld_ = held; }

    void onEndOfFrame() override;
    // After the other modules: what they change during a frame goes out with it.
    [[nodiscard]] int order() const override { return 1000; }

private:
    using Entry = std::variant<int, float, std::string>;

    void load();
    void changed();
    // Writes the file when there are pending changes; false (logged) when the write failed.
    bool flush();
    [[nodiscard]] std::string serialize() const;
    [[nodiscard]] double now() const;

    std::map<std::string, Entry, std::less<>> values_;
    std::filesystem::path path_;  // empty: memory only
    Runtime* runtime_ = nullptr;
    bool dirty_ = false;
    // A damaged file that could not be moved aside: never written over.
    bool fileBlocked_ = false;
    bool frameFlushHeld_ = false;
    double lastFlush_ = -1e300;
};

}  // namespace engine
