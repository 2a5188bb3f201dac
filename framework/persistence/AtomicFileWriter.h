#pragma once
// The store's file writer: engine::FileSystem::writeAtomic with a hook that tests use to
// interrupt a save. Replaces a file so that a crash, a power cut or a full disk at any moment leaves either
// the old content or the new one, never a mix: the bytes go to a temporary file in the same folder, are
// flushed to the device, and the temporary file is then renamed over the target; the folder is flushed too so
// that the rename itself is durable.

#include <filesystem>
#include <functional>
#include <string_view>

namespace Telvo {

class AtomicFileWriter {
public:
    // Called once the temporary file is complete and flushed, just before it replaces the target.
    // For tests that simulate an interruption there: an exception thrown by the hook aborts the
    // write as a crash would, before the rename.
    using BeforeReplaceHook =
        std::function<void(const std::filesystem::path& target, const std::filesystem::path& temporary)>;

    // Replaces `path` with `bytes`. The folder must exist. With `syncFolder` false the caller
    // flushes the folder itself (syncFolder below), once for several files. Throws
    // std::runtime_error naming the file and the system's reason; the old file is then untouched
    // and the temporary file removed.
    void write(const std::filesystem::path& path, std::string_view bytes, bool syncFolder = true) const;

    // Flushes a folder's entries (after renames into it). Throws std::runtime_error on failure.
    static void syncFolder(const std::filesystem::path& folder);

    // Where the bytes for `path` are staged: "<name>.tmp" beside it.
    [[nodiscard]] static std::filesystem::path temporaryPathOf(const std::filesystem::path& path);

    void setBeforeReplaceHook(BeforeReplaceHook hook) { beforeReplace_ = std::move(hook); }

private:
    BeforeReplaceHook beforeReplace_;
};

}  // namespace Telvo
