#include "engine/platform/FileSystem.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string errnoText(int err) { return std::strerror(err); }

[[noreturn]] void fail(const char* method, const fs::path& path, std::string_view what, int err) {
    throw std::runtime_error(
        fmt::format("[FileSystem::{0}] {1} {2}: {3}", method, what, path.string(), errnoText(err)));
}

// Writes every byte, retrying on short writes and interruptions.
bool writeAll(int fd, std::string_view text) {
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
    ::fsync(fd);
    ::close(fd);
}

// Renames without ever replacing `to`. false with errno EEXIST when `to` exists.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a hard link fails when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

bool FileSystem::exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::string FileSystem::readText(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("readText", path, "cannot open", errno);
    std::string out;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            fail("readText", path, "cannot read", err);
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

fs::path FileSystem::temporaryPathFor(const fs::path& path) {
    fs::path tmp = path;
    tmp += ".tmp";
    return tmp;
}

void FileSystem::syncFolder(const fs::path& folder) {
    const fs::path dir = folder.empty() ? fs::path(".") : folder;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail("syncFolder", dir, "cannot open the folder", errno);
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL && err != ENOTSUP) fail("syncFolder", dir, "cannot flush the folder", err);
}

void FileSystem::writeAtomic(const fs::path& path, std::string_view text, const AtomicWrite& how) {
    if (how.makeFolder) makeParent("writeAtomic", path);
    const fs::path tmp = temporaryPathFor(path);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("writeAtomic", tmp, "cannot create", errno);
    auto abandon = [&](const char* what) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        fail("writeAtomic", tmp, what, err);
    };
    if (!writeAll(fd, text)) abandon("cannot write");
    if (::fsync(fd) != 0) abandon("cannot flush");
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail("writeAtomic", tmp, "cannot close", err);
    }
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
}

void FileSystem::append(const fs::path& path, std::string_view text) {
    makeParent("append", path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) fail("append", path, "cannot open", errno);
    if (!writeAll(fd, text)) {
        const int err = errno;
        ::close(fd);
        fail("append", path, "cannot write", err);
    }
    ::close(fd);
}

fs::path FileSystem::moveAside(const fs::path& path, std::string_view tag) {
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

}  // namespace engine
