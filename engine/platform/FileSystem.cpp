#include "engine/platform/FileSystem.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace engine {
namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> flushes{0};

// Every flush this process asks for goes through here, so that flushCount() can tell.
int countedFsync(int fd) {
    flushes.fetch_add(1, std::memory_order_relaxed);
    return ::fsync(fd);
}

std::string errnoText(int err) { return std::strerror(err); }

// The error number comes in as an argument because a close, unlink or stat after the failed call
// may change errno. It never returns, so the code after a call to it can rely on success.
[[noreturn]] void fail(const char* method, const fs::path& path, std::string_view what, int err) {
    throw std::runtime_error(
        fmt::format("[FileSystem::{0}] {1} {2}: {3}", method, what, path.string(), errnoText(err)));
}

// Writes every byte, retrying on short writes and interruptions.
bool writeAll(int fd, std::string_view text) {
    // p and left move together: if 4096 of 10000 bytes are taken, the next call offers the
    // remaining 5904 from p + 4096. Empty text makes no call and succeeds.
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

void makeParent(const char* method, const fs::path& path) {
    // A bare name such as "save.dat" has no parent part and lies in the working directory, so
    // there is nothing to make.
    const fs::path parent = path.parent_path();
    if (parent.empty()) return;
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) fail(method, parent, "cannot create the folder", ec.value());
}

// Makes a finished rename durable where the caller cannot act on a failure (the rename itself
// has happened).
void syncFolderQuietly(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    countedFsync(fd);
    ::close(fd);
}

// Renames without ever replacing `to`. false with errno EEXIST when `to` exists.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef __EMSCRIPTEN__
    // The browser's file system has neither the flag nor hard links; the page is one thread.
    if (std::error_code ec; fs::exists(fs::symlink_status(to, ec))) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a hard link fails when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
#endif
}

}  // namespace

bool FileSystem::exists(const fs::path& path) {
    // With the error_code overload a query that fails, say for lack of permission, gives false
    // instead of an exception.
    std::error_code ec;
    return fs::exists(path, ec);
}

FileHandle::~FileHandle() { close(); }

FileHandle& FileHandle::operator=(FileHandle&& o) noexcept {
    if (this != &o) {
        // The descriptor held so far would leak if it were not closed here. The check above keeps
        // a self-move from closing the file it should keep.
        close();
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

bool FileHandle::close() noexcept {
    if (fd_ < 0) return true;
    const int rc = ::close(fd_);
    // Cleared even when the close failed: Linux has released the number by then, and a second
    // close could hit a file opened meanwhile. Later calls, the destructor's included, return true
    // at once.
    fd_ = -1;
    return rc == 0;
}

namespace {
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "not a regular file";
}
}  // namespace

namespace {

[[noreturn]] void refuseKind(const char* method, const fs::path& path, const char* kind) {
    throw std::runtime_error(
        fmt::format("[FileSystem::{0}] {1} is {2}, not a regular file; it is left alone", method, path.string(), kind));
}

// What stands at `path` (behind a link when `follow`) when an open refused it; nullptr when it is a
// regular file or nothing.
const char* oddKindAt(const fs::path& path, bool follow) {
    struct stat st {};
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return nullptr;
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    return S_ISREG(st.st_mode) ? nullptr : kindOf(st.st_mode);
}

// The one way a file is opened: never blocking on a FIFO or a device (O_NONBLOCK), a write never
// through a symbolic link (O_NOFOLLOW: a link in the data folder could otherwise aim the game's
// writes at any file of the machine), and anything but a regular file is refused before a byte is
// read or written. A write that replaces the contents truncates only after that check. Reads
// follow links (content folders may be linked in) but still refuse what is behind them.
FileHandle openChecked(const char* method, const fs::path& path, int flags) {
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    flags |= O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (writing ? O_NOFOLLOW : 0);
    FileHandle file(::open(path.c_str(), flags & ~O_TRUNC, 0644));
    if (file.fd() < 0) {
        const int err = errno;
        // ELOOP: a link; ENXIO: a FIFO without a reader. Say what is there.
        if (const char* kind = oddKindAt(path, !writing)) refuseKind(method, path, kind);
        fail(method, path, (flags & O_CREAT) ? "cannot create" : "cannot open", err);
    }
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0) fail(method, path, "cannot inspect", errno);
    if (!S_ISREG(st.st_mode)) refuseKind(method, path, kindOf(st.st_mode));
    // Regular files never block; clear the flag so that later calls behave as usual.
    const int fl = ::fcntl(file.fd(), F_GETFL);
    if (fl >= 0) ::fcntl(file.fd(), F_SETFL, fl & ~O_NONBLOCK);
    if ((flags & O_TRUNC) && ::ftruncate(file.fd(), 0) != 0) fail(method, path, "cannot truncate", errno);
    return file;
}

}  // namespace

FileHandle FileSystem::openGuarded(const fs::path& path, FileAccess access) {
    switch (access) {
        case FileAccess::Read:
            return openChecked("readText", path, O_RDONLY);
        case FileAccess::Append:
            makeParent("append", path);
            return openChecked("append", path, O_WRONLY | O_CREAT | O_APPEND);
        case FileAccess::Replace:
            return openChecked("write", path, O_WRONLY | O_CREAT | O_TRUNC);
        case FileAccess::CreateNew:
            return openChecked("write", path, O_WRONLY | O_CREAT | O_EXCL);
    }
    throw std::invalid_argument("[FileSystem::openGuarded] unknown access");
}

std::string FileSystem::readText(const fs::path& path, std::uintmax_t maxBytes) {
    FileHandle file = openGuarded(path, FileAccess::Read);
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0) fail("readText", path, "cannot inspect", errno);
    auto tooLarge = [&](std::uintmax_t size) {
        throw std::runtime_error(
            fmt::format("[FileSystem::readText] {0} is too large ({1} bytes, at most {2})", path.string(),
                        size, maxBytes));
    };
    // Tested before the reserve, so a huge file costs no memory. The limit itself passes: with
    // maxBytes 10, a file of 10 bytes is read and one of 11 refused.
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) tooLarge(static_cast<std::uintmax_t>(st.st_size));
    std::string out;
    // Only a hint; the loop below reads to the end of the file whatever size was reported.
    out.reserve(static_cast<size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("readText", path, "cannot read", errno);
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
        // The file may grow while it is read.
        if (out.size() > maxBytes) tooLarge(out.size());
    }
    return out;
}

fs::path FileSystem::temporaryPathFor(const fs::path& path) {
    // The suffix goes after the whole name, so "a.json" and "a.txt" get different temporary files.
    fs::path tmp = path;
    tmp += ".tmp";
    return tmp;
}

void FileSystem::syncFolder(const fs::path& folder) {
    const fs::path dir = folder.empty() ? fs::path(".") : folder;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail("syncFolder", dir, "cannot open the folder", errno);
    const int rc = countedFsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL && err != ENOTSUP) fail("syncFolder", dir, "cannot flush the folder", err);
}

namespace {

std::function<void()>& durableWriteHook() {
    static std::function<void()> hook;
    return hook;
}

void afterDurableWrite() {
    // A copy: the hook may replace itself.
    if (std::function<void()> hook = durableWriteHook()) hook();
}

}  // namespace

void FileSystem::setDurableWriteHook(std::function<void()> hook) { durableWriteHook() = std::move(hook); }

void FileSystem::syncFileSystem(const fs::path& folder) {
    const fs::path dir = folder.empty() ? fs::path(".") : folder;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail("syncFileSystem", dir, "cannot open the folder", errno);
    flushes.fetch_add(1, std::memory_order_relaxed);
#ifdef __EMSCRIPTEN__
    const int rc = ::fsync(fd);  // the browser's folders live in memory until copied to their store
#else
    const int rc = ::syncfs(fd);
#endif
    const int err = errno;
    ::close(fd);
    if (rc != 0) fail("syncFileSystem", dir, "cannot flush the file system of", err);
    afterDurableWrite();
}

std::uint64_t FileSystem::flushCount() noexcept { return flushes.load(std::memory_order_relaxed); }

namespace {

void writeFile(const char* method, const fs::path& path, std::string_view text, bool flush) {
    FileHandle file = openChecked(method, path, O_WRONLY | O_CREAT | O_TRUNC);
    auto abandon = [&](const char* what) {
        const int err = errno;
        file.close();
        ::unlink(path.c_str());
        fail(method, path, what, err);
    };
    if (!writeAll(file.fd(), text)) abandon("cannot write");
    if (flush && countedFsync(file.fd()) != 0) abandon("cannot flush");
    if (!file.close()) {
        const int err = errno;
        ::unlink(path.c_str());
        fail(method, path, "cannot close", err);
    }
}

}  // namespace

void FileSystem::writeFlushed(const fs::path& path, std::string_view text) {
    writeFile("writeFlushed", path, text, true);
    afterDurableWrite();
}

void FileSystem::writeUnflushed(const fs::path& path, std::string_view text) {
    writeFile("writeUnflushed", path, text, false);
}

FileSystem::NewFile FileSystem::writeNew(const fs::path& path, std::string_view text, bool flush) {
    // O_EXCL never follows a link and never opens what is there: the file is one this call made.
    FileHandle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644));
    if (file.fd() < 0) fail("writeNew", path, "cannot create", errno);
    struct stat st {};
    auto abandon = [&](const char* what) {
        const int err = errno;
        file.close();
        ::unlink(path.c_str());
        fail("writeNew", path, what, err);
    };
    if (!writeAll(file.fd(), text)) abandon("cannot write");
    if (flush && countedFsync(file.fd()) != 0) abandon("cannot flush");
    if (::fstat(file.fd(), &st) != 0) abandon("cannot inspect");
    if (!file.close()) {
        const int err = errno;
        ::unlink(path.c_str());
        fail("writeNew", path, "cannot close", err);
    }
    if (flush) afterDurableWrite();
    return {static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void FileSystem::writeAtomic(const fs::path& path, std::string_view text, const AtomicWrite& how) {
    if (how.makeFolder) makeParent("writeAtomic", path);
    const fs::path tmp = temporaryPathFor(path);
    writeFlushed(tmp, text);
    if (how.beforeReplace) {
        try {
            how.beforeReplace(path, tmp);
        } catch (...) {
            ::unlink(tmp.c_str());
            throw;
        }
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail("writeAtomic", path, "cannot replace", err);
    }
    if (how.syncFolder) syncFolderQuietly(path.parent_path());
    afterDurableWrite();
}

void FileSystem::append(const fs::path& path, std::string_view text) {
    FileHandle file = openGuarded(path, FileAccess::Append);
    if (!writeAll(file.fd(), text)) fail("append", path, "cannot write", errno);
}

fs::path FileSystem::moveAside(const fs::path& path, std::string_view tag) {
    // With tag "bad" and "save.dat.bad-1" taken, the first try fails with EEXIST and the second
    // gives "save.dat.bad-2". Any other error ends the search, as a new number would not help.
    for (int n = 1; n < 100000; ++n) {
        fs::path target = path;
        target += fmt::format(".{0}-{1}", tag, n);
        if (renameNoReplace(path, target)) {
            syncFolderQuietly(path.parent_path());
            return target;
        }
        if (errno != EEXIST) fail("moveAside", path, "cannot move aside", errno);
    }
    throw std::runtime_error(fmt::format("[FileSystem::moveAside] no free name beside {0}", path.string()));
}

fs::path FileSystem::keepCopy(const fs::path& path, std::string_view tag) {
    const std::string bytes = readText(path);
    for (int n = 1; n < 100000; ++n) {
        fs::path target = path;
        target += fmt::format(".{0}-{1}", tag, n);
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0) continue;  // taken (by a link too): the next name
        FileHandle copy = openChecked("keepCopy", target, O_WRONLY | O_CREAT | O_EXCL);
        const bool ok = writeAll(copy.fd(), bytes) && countedFsync(copy.fd()) == 0;
        const int err = errno;
        if (!copy.close() || !ok) {
            ::unlink(target.c_str());
            fail("keepCopy", target, "cannot write", ok ? errno : err);
        }
        syncFolderQuietly(path.parent_path());
        return target;
    }
    throw std::runtime_error(fmt::format("[FileSystem::keepCopy] no free name beside {0}", path.string()));
}

}  // namespace engine
