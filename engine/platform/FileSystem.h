#pragma once
// File access for everything that keeps data on the device: whole-file reads, atomic replacement
// (a crash or power cut leaves either the old file or the new one, never a torn mix), appends,
// and moving a damaged file aside so that nothing a player saved is overwritten.
// Every failure throws std::runtime_error whose text names the method, the file and the reason.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// How writeAtomic goes about it.
struct AtomicWrite {
    // Make the folder when it is missing (else a missing folder is an error).
    bool makeFolder = true;
    // Flush the folder after the rename; false when the caller flushes it once for several files.
    bool syncFolder = true;
    // Called once the temporary file is complete and flushed, just before it replaces the target.
    // An exception thrown here aborts the write as a crash would (tests of interrupted saves).
    std::function<void(const std::filesystem::path& target, const std::filesystem::path& temporary)>
        beforeReplace;
};

class FileSystem {
public:
    [[nodiscard]] static bool exists(const std::filesystem::path& path);
    // The whole file as bytes.
    [[nodiscard]] static std::string readText(const std::filesystem::path& path);
    // Writes `text` to a temporary file in the same folder, flushes it to the disk, renames it over
    // `path` and flushes the folder. The folder is made when missing. On failure the old file is
    // untouched and the temporary file is removed.
    static void writeAtomic(const std::filesystem::path& path, std::string_view text,
                            const AtomicWrite& how = {});
    // Makes finished renames into `folder` durable. Throws when the folder cannot be flushed
    // (file systems that cannot flush folders are accepted as they are).
    static void syncFolder(const std::filesystem::path& folder);
    // Appends `text` (the file and its folder are made when missing).
    static void append(const std::filesystem::path& path, std::string_view text);
    // Renames `path` to "<path>.<tag>-<n>" with the smallest n >= 1 that names no file yet, and
    // returns the new path. Never replaces an existing file.
    static std::filesystem::path moveAside(const std::filesystem::path& path, std::string_view tag);
    // The name of the temporary file writeAtomic uses for `path`.
    [[nodiscard]] static std::filesystem::path temporaryPathFor(const std::filesystem::path& path);
};

}  // namespace engine
