#include "engine/platform/FileCommit.h"

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

#include <fmt/format.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kMagic = "trimlands-commit 1";
// A journal lists a handful of files; anything larger is not one.
constexpr std::uintmax_t kMaxJournalBytes = 64u * 1024u;

bool safeRelative(const fs::path& p) {
    if (p.empty() || p.is_absolute() || p.has_root_name()) return false;
    for (const auto& part : p) {
        const std::string s = part.string();
        if (s.empty() || s == "." || s == "..") return false;
    }
    return true;
}

struct JournalEntry {
    std::uintmax_t size = 0;
    std::uint64_t hash = 0;
    fs::path target;
};

std::string journalText(const std::vector<JournalEntry>& entries) {
    std::string body = std::string(kMagic) + "\n";
    for (const auto& e : entries)
        body += fmt::format("{0} {1:016x} {2}\n", e.size, e.hash, e.target.string());
    body += fmt::format("end {0:016x}\n", FileCommit::hashOf(body));
    return body;
}

// The entries of a complete journal; false when it is damaged or not one.
bool parseJournal(const std::string& text, std::vector<JournalEntry>& out) {
    const size_t endAt = text.rfind("end ");
    if (endAt == std::string::npos || text.empty() || text.back() != '\n') return false;
    const std::string body = text.substr(0, endAt);
    if (text.substr(endAt) != fmt::format("end {0:016x}\n", FileCommit::hashOf(body))) return false;
    std::istringstream in(body);
    std::string line;
    if (!std::getline(in, line) || line != kMagic) return false;
    while (std::getline(in, line)) {
        JournalEntry e;
        const size_t a = line.find(' ');
        const size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
        if (b == std::string::npos) return false;
        try {
            e.size = std::stoull(line.substr(0, a));
            e.hash = std::stoull(line.substr(a + 1, b - a - 1), nullptr, 16);
        } catch (const std::exception&) {
            return false;
        }
        e.target = line.substr(b + 1);
        if (!safeRelative(e.target)) return false;
        out.push_back(std::move(e));
    }
    return true;
}

void renameOrThrow(const fs::path& from, const fs::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        throw std::runtime_error(
            fmt::format("[FileCommit::commit] cannot replace {0}: {1}", to.string(), std::strerror(errno)));
}

// One flush per file system that holds any of `folders` (nearly always a single one).
void syncFileSystemsOf(const std::set<fs::path>& folders) {
    std::set<dev_t> done;
    for (const auto& f : folders) {
        struct stat st {};
        if (::stat(f.c_str(), &st) != 0)
            throw std::runtime_error(
                fmt::format("[FileCommit::commit] cannot read the folder {0}: {1}", f.string(), std::strerror(errno)));
        if (done.insert(st.st_dev).second) FileSystem::syncFileSystem(f);
    }
}

// Whether the file at `path` holds exactly the bytes a journal entry names.
bool holds(const fs::path& path, const JournalEntry& e) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size != e.size) return false;
    try {
        const std::string bytes = FileSystem::readText(path);
        return bytes.size() == e.size && FileCommit::hashOf(bytes) == e.hash;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::uint64_t FileCommit::hashOf(std::string_view bytes) noexcept {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a, 64 bits
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

FileCommit::FileCommit(fs::path root, fs::path journal)
    : root_(std::move(root)), journal_(std::move(journal)) {}

void FileCommit::add(const fs::path& target, std::string bytes) {
    if (!safeRelative(target))
        throw std::invalid_argument(fmt::format(
            "[FileCommit::add] '{0}' must be a path inside the commit's folder (relative, no '.' or '..')",
            target.string()));
    for (auto& e : entries_)
        if (e.target == target) {
            e.bytes = std::move(bytes);
            return;
        }
    entries_.push_back({target, std::move(bytes)});
}

void FileCommit::commit() {
    if (entries_.empty()) return;
    // A journal still here from a commit that could not finish: complete it first, so that the
    // temporary files written below are never taken for its own.
    if (FileSystem::exists(root_ / journal_)) recover(root_, {}, journal_);
    // What would make a rename fail is found before any file is replaced.
    for (const auto& e : entries_) {
        const fs::path path = root_ / e.target;
        std::error_code ec;
        const auto st = fs::symlink_status(path, ec);
        if (!ec && fs::exists(st) && !fs::is_regular_file(st))
            throw std::runtime_error(fmt::format("[FileCommit::commit] {0} is {1}, not a regular file",
                                                 path.string(),
                                                 fs::is_directory(st) ? "a folder" : "something else"));
    }
    if (entries_.size() == 1) {
        const fs::path path = root_ / entries_[0].target;
        AtomicWrite how;
        how.makeFolder = true;
        if (interruption_)
            how.beforeReplace = [this](const fs::path&, const fs::path&) {
                interrupt(Stage::TemporariesWritten);
            };
        FileSystem::writeAtomic(path, entries_[0].bytes, how);
        return;
    }
    // Two flushes in all, whatever the number of files, each of the whole file system rather than
    // of every file and folder:
    //  1. after every temporary file and the journal are written: the save is durable from here on.
    //     The journal may reach the disk before some temporary file does, but then recover() finds
    //     a file the journal names with other bytes than the journal's hash, and drops the save
    //     whole; no file is renamed before this flush has returned.
    //  2. after the renames, before the journal goes: without it the journal's removal could reach
    //     the disk before some rename, and a power cut would leave old and new files side by side
    //     with nothing to complete them.
    // The journal's removal itself is not flushed: a journal whose files are all in place is
    // harmless (recover() finds nothing to do and removes it).
    std::set<fs::path> folders{(root_ / journal_).parent_path()};
    std::vector<JournalEntry> listed;
    std::vector<fs::path> written;
    bool journalWritten = false;
    try {
        for (const auto& e : entries_) {
            const fs::path path = root_ / e.target;
            if (folders.insert(path.parent_path()).second) {
                std::error_code ec;
                fs::create_directories(path.parent_path(), ec);
                if (ec)
                    throw std::runtime_error(fmt::format("[FileCommit::commit] cannot create the folder {0}: {1}",
                                                         path.parent_path().string(), ec.message()));
            }
            const fs::path tmp = FileSystem::temporaryPathFor(path);
            FileSystem::writeUnflushed(tmp, e.bytes);
            written.push_back(tmp);
            listed.push_back({e.bytes.size(), hashOf(e.bytes), e.target});
        }
        interrupt(Stage::TemporariesWritten);
        journalWritten = true;
        FileSystem::writeUnflushed(root_ / journal_, journalText(listed));
        syncFileSystemsOf(folders);
    } catch (...) {
        // Nothing was replaced: no journal may point at temporary files that are gone.
        if (journalWritten) ::unlink((root_ / journal_).c_str());
        for (const auto& t : written) ::unlink(t.c_str());
        throw;
    }
    interrupt(Stage::JournalWritten);
    try {
        for (size_t i = 0; i < entries_.size(); ++i) {
            const fs::path path = root_ / entries_[i].target;
            renameOrThrow(FileSystem::temporaryPathFor(path), path);
            if (i == 0) interrupt(Stage::OneRenamed);
        }
        syncFileSystemsOf(folders);
    } catch (const Unfinished&) {
        throw;
    } catch (const std::exception& e) {
        throw Unfinished(
            fmt::format("{0}; the journal stays and the next start-up completes the save", e.what()));
    }
    ::unlink((root_ / journal_).c_str());
}

FileCommit::Recovery FileCommit::recover(const fs::path& root, const std::vector<fs::path>& sweep,
                                         const fs::path& journal) {
    Recovery r;
    const fs::path journalPath = root / journal;
    std::error_code ec;
    if (fs::exists(journalPath, ec)) {
        r.journalFound = true;
        std::vector<JournalEntry> entries;
        std::string text;
        try {
            text = FileSystem::readText(journalPath, kMaxJournalBytes);
        } catch (const std::exception& e) {
            Log::errorFormat("[FileCommit::recover] {0}", e.what());
        }
        if (!parseJournal(text, entries)) {
            // Torn while it was written: no file had been replaced yet.
            r.journalDamaged = true;
        } else {
            // Every file the journal names must be there with the journal's bytes, either renamed
            // into place already or as its temporary file; only then is the save rolled forward.
            // One missing means the commit's first flush never finished (no file was renamed
            // then), or the journal is a stale one whose files later saves have replaced since.
            std::vector<const JournalEntry*> toRename;
            bool complete = true;
            for (const auto& e : entries) {
                const fs::path path = root / e.target;
                if (holds(FileSystem::temporaryPathFor(path), e))
                    toRename.push_back(&e);
                else if (!holds(path, e))
                    complete = false;
            }
            if (!complete) {
                r.journalNotDurable = true;
            } else {
                std::set<fs::path> folders{root};
                for (const JournalEntry* e : toRename) {
                    const fs::path path = root / e->target;
                    const fs::path tmp = FileSystem::temporaryPathFor(path);
                    if (std::rename(tmp.c_str(), path.c_str()) != 0)
                        throw std::runtime_error(fmt::format("[FileCommit::recover] cannot replace {0}: {1}",
                                                             path.string(), std::strerror(errno)));
                    folders.insert(path.parent_path());
                    ++r.rolledForward;
                }
                if (r.rolledForward > 0) syncFileSystemsOf(folders);
            }
        }
        // Made durable at once: a journal that came back after a power cut could otherwise be
        // taken for the journal of files that later saves have replaced.
        ::unlink(journalPath.c_str());
        FileSystem::syncFolder(journalPath.parent_path());
    }
    std::vector<fs::path> folders{root};
    for (const auto& s : sweep) folders.push_back(root / s);
    for (const auto& folder : folders) {
        if (!fs::is_directory(folder, ec)) continue;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const fs::path& p = entry.path();
            if (p.extension() != ".tmp" || !entry.is_regular_file(ec)) continue;
            if (::unlink(p.c_str()) == 0) ++r.temporariesRemoved;
        }
    }
    return r;
}

}  // namespace engine
