#include "engine/platform/FileCommit.h"

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

#include <fmt/format.h>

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

void syncAll(const std::set<fs::path>& folders) {
    for (const auto& f : folders) FileSystem::syncFolder(f);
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
    std::set<fs::path> folders;
    std::vector<JournalEntry> listed;
    std::vector<fs::path> written;
    try {
        for (const auto& e : entries_) {
            const fs::path path = root_ / e.target;
            std::error_code ec;
            fs::create_directories(path.parent_path(), ec);
            if (ec)
                throw std::runtime_error(fmt::format("[FileCommit::commit] cannot create the folder {0}: {1}",
                                                     path.parent_path().string(), ec.message()));
            const fs::path tmp = FileSystem::temporaryPathFor(path);
            FileSystem::writeFlushed(tmp, e.bytes);
            written.push_back(tmp);
            folders.insert(path.parent_path());
            listed.push_back({e.bytes.size(), hashOf(e.bytes), e.target});
        }
        // The temporary files' names must be durable before a journal can point at them.
        syncAll(folders);
        interrupt(Stage::TemporariesWritten);
        FileSystem::writeFlushed(root_ / journal_, journalText(listed));
        FileSystem::syncFolder((root_ / journal_).parent_path());
    } catch (...) {
        // Nothing was replaced: no journal may point at temporary files that are gone.
        ::unlink((root_ / journal_).c_str());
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
        syncAll(folders);
    } catch (const Unfinished&) {
        throw;
    } catch (const std::exception& e) {
        throw Unfinished(
            fmt::format("{0}; the journal stays and the next start-up completes the save", e.what()));
    }
    // Left behind, the journal would only be rolled forward again to no effect.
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
            std::set<fs::path> folders;
            for (const auto& e : entries) {
                const fs::path path = root / e.target;
                const fs::path tmp = FileSystem::temporaryPathFor(path);
                if (!fs::exists(tmp, ec)) continue;  // renamed before the crash
                std::string bytes;
                try {
                    bytes = FileSystem::readText(tmp);
                } catch (const std::exception&) {
                    continue;
                }
                // A temporary file of a later, unfinished commit is not this journal's.
                if (bytes.size() != e.size || hashOf(bytes) != e.hash) continue;
                if (std::rename(tmp.c_str(), path.c_str()) != 0)
                    throw std::runtime_error(fmt::format("[FileCommit::recover] cannot replace {0}: {1}",
                                                         path.string(), std::strerror(errno)));
                folders.insert(path.parent_path());
                ++r.rolledForward;
            }
            syncAll(folders);
        }
        ::unlink(journalPath.c_str());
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
