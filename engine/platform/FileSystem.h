#pragma once
// File access for everything the game reads or keeps on the device: whole-file reads, atomic
// replacement (a crash or power cut leaves either the old file or the new one, never a torn mix),
// appends, and moving a damaged file aside so that nothing a player saved is overwritten.
// Every file read or written is opened the one guarded way (openGuarded): only regular files,
// never through a symbolic link, never a blocking open (a FIFO or a device in a file's place is
// refused at once, with one message naming the path and what it is), and reads stop at a size
// cap, so a hostile file can neither hang the game, exhaust its memory nor redirect a write.
// Every failure throws std::runtime_error whose text names the method, the file and the reason.

#include <cstdint>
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

// An open file descriptor, closed when it goes.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) noexcept : fd_(fd) {}
    ~FileHandle();
    FileHandle(FileHandle&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    FileHandle& operator=(FileHandle&& o) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    [[nodiscard]] int fd() const noexcept { return fd_; }
    // Closes now; false (errno set) when the close reported an error.
    bool close() noexcept;

private:
    int fd_ = -1;
};

// Read: an existing file. Append: made when missing, written at its end. Replace: made when missing,
// emptied once it is known to be a regular file. CreateNew: made, never opened when it exists.
enum class FileAccess { Read, Append, Replace, CreateNew };

class FileSystem {
public:
    // Largest file readText reads unless told otherwise. Nothing the game keeps or ships comes near.
    static constexpr std::uintmax_t kMaxReadBytes = 64u * 1024u * 1024u;

    [[nodiscard]] static bool exists(const std::filesystem::path& path);
    // Opens `path` for reading or writing (Append makes the file and its folder when missing).
    // Refuses, without blocking, anything that is not a regular file: symbolic links (never
    // followed, whatever they point at), folders, FIFOs, sockets and devices.
    [[nodiscard]] static FileHandle openGuarded(const std::filesystem::path& path, FileAccess access);
    // The whole file as bytes, through openGuarded. A file larger than `maxBytes` is refused.
    [[nodiscard]] static std::string readText(const std::filesystem::path& path,
                                              std::uintmax_t maxBytes = kMaxReadBytes);
    // Writes `text` to a temporary file in the same folder, flushes it to the disk, renames it over
    // `path` and flushes the folder. The folder is made when missing. On failure the old file is
    // untouched and the temporary file is removed.
    static void writeAtomic(const std::filesystem::path& path, std::string_view text,
                            const AtomicWrite& how = {});
    // Writes `text` to `path` (made or truncated through openGuarded) and flushes it to the
    // disk. On failure the file is removed.
    static void writeFlushed(const std::filesystem::path& path, std::string_view text);
    // writeFlushed without the flush: the bytes reach the disk whenever the system writes them back,
    // or at the next syncFileSystem of the file system they are on.
    static void writeUnflushed(const std::filesystem::path& path, std::string_view text);
    // What writeNew made: the file's inode and the time of its last write (nanoseconds).
    struct NewFile {
        std::uint64_t inode = 0;
        std::int64_t written = 0;
    };
    // Writes `text` to a new file at `path`, which must not exist yet (a file, a link or anything
    // else already there is left alone and fails the call), and returns what it made. A file made
    // this way is regular by construction, so the write costs no more than an open, a write, a
    // look at the inode and a close (and a flush when `flush`). On failure the file is removed.
    static NewFile writeNew(const std::filesystem::path& path, std::string_view text, bool flush);
    // Makes everything written to the file system that holds `folder` durable (file contents and
    // names alike) in one flush. Throws when it cannot.
    static void syncFileSystem(const std::filesystem::path& folder);
    // How many flushes (of a file, a folder or a file system) this process has asked for so far.
    [[nodiscard]] static std::uint64_t flushCount() noexcept;
    // Makes finished renames into `folder` durable. Throws when the folder cannot be flushed
    // (file systems that cannot flush folders are accepted as they are).
    static void syncFolder(const std::filesystem::path& folder);
    // Appends `text` through openGuarded (the file and its folder are made when missing).
    static void append(const std::filesystem::path& path, std::string_view text);
    // Renames `path` to "<path>.<tag>-<n>" with the smallest n >= 1 that names no file yet, and
    // returns the new path. Never replaces an existing file.
    static std::filesystem::path moveAside(const std::filesystem::path& path, std::string_view tag);
    // Copies `path` to "<path>.<tag>-<n>" (the smallest free n >= 1, never replacing a file) and
    // returns the copy's path; the original stays.
    static std::filesystem::path keepCopy(const std::filesystem::path& path, std::string_view tag);
    // Runs after every write made durable (writeAtomic, writeFlushed, syncFileSystem), on the
    // writing thread: the browser build copies the data folder to its store from there. Empty: none.
    static void setDurableWriteHook(std::function<void()> hook);
    // The name of the temporary file writeAtomic uses for `path`.
    [[nodiscard]] static std::filesystem::path temporaryPathFor(const std::filesystem::path& path);
};

}  // namespace engine
