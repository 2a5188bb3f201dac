#include "engine/platform/FileCommit.h"

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

#include <fmt/format.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// A commit's temporary file: "<file>.c<n>.tmp" for the commit numbered n, so that no commit ever
// writes over the temporary files an earlier one may still need; "<file>.tmp" for the journals of
// older builds (number 0).
fs::path temporaryFor(const fs::path& path, std::uint64_t number) {
    if (number == 0) return FileSystem::temporaryPathFor(path);
    fs::path tmp = path;
    tmp += fmt::format(".c{0}.tmp", number);
    return tmp;
}

std::vector<JournalEntry> readJournal(const fs::path& path, bool& damaged) {
    std::vector<JournalEntry> entries;
    std::string text;
    try {
        text = FileSystem::readText(path, kMaxJournalBytes);
    } catch (const std::exception& e) {
        Log::errorFormat("[FileCommit] cannot read the journal: {0}", e.what());
    }
    damaged = !parseJournal(text, entries);
    if (damaged) entries.clear();
    return entries;
}

// Whether any temporary file a journal names is still there: its commit stopped before its
// renames were all done.
bool unfinished(const fs::path& root, const FileCommit::Journal& j) {
    bool damaged = false;
    const auto entries = readJournal(j.path, damaged);
    std::error_code ec;
    for (const auto& e : entries)
        if (fs::exists(temporaryFor(root / e.target, j.number), ec)) return true;
    return damaged && !j.durable;
}

}  // namespace

std::vector<FileCommit::Journal> FileCommit::journalsIn(const fs::path& root, const fs::path& journal) {
    std::vector<Journal> out;
    const fs::path base = root / journal;
    const std::string name = base.filename().string();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(base.parent_path(), ec)) {
        const std::string file = entry.path().filename().string();
        if (file.compare(0, name.size(), name) != 0 || !entry.is_regular_file(ec)) continue;
        Journal j{entry.path(), 0, false};
        std::string rest = file.substr(name.size());
        if (!rest.empty()) {
            constexpr std::string_view kDurable = ".durable";
            if (rest.ends_with(kDurable)) {
                j.durable = true;
                rest.resize(rest.size() - kDurable.size());
            }
            // "-<n>", n from 1 to 19 digits
            if (rest.size() < 2 || rest.size() > 20 || rest[0] != '-' ||
                rest.find_first_not_of("0123456789", 1) != std::string::npos)
                continue;
            j.number = std::stoull(rest.substr(1));
            if (j.number == 0) continue;
        }
        out.push_back(std::move(j));
    }
    std::sort(out.begin(), out.end(), [](const Journal& a, const Journal& b) { return a.number < b.number; });
    return out;
}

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
    // An earlier commit that could not finish (its temporary files are still here) is completed
    // first, so that nothing it still needs is lost behind this one.
    auto journals = journalsIn(root_, journal_);
    for (const auto& j : journals)
        if (unfinished(root_, j)) {
            recover(root_, {}, journal_);
            journals = journalsIn(root_, journal_);
            break;
        }
    if (entries_.size() == 1 && journals.empty()) {
        // Nothing in flight: one atomic replace is enough.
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
    // One flush in all, whatever the number of files, of the whole file system rather than of
    // every file and folder: after every temporary file and the journal are written. The save is
    // durable from there on. The journal may reach the disk before some temporary file does, but
    // then recover() finds a file the journal names with other bytes than the journal's hash and
    // drops the save whole; no file is renamed before the flush has returned.
    //
    // The renames that follow are not flushed, and the journal stays (marked durable) until the
    // next commit's flush has made them durable too; that commit then removes it. Every commit
    // has its own number in its journal's and temporary files' names, so that it never writes
    // over anything the journal before it may still need. The next start-up's recover() removes
    // the last journal.
    const std::uint64_t number = journals.empty() ? 1 : journals.back().number + 1;
    const fs::path journalPath = root_ / fmt::format("{0}-{1}", journal_.string(), number);
    std::set<fs::path> folders{journalPath.parent_path()};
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
            const fs::path tmp = temporaryFor(path, number);
            FileSystem::writeUnflushed(tmp, e.bytes);
            written.push_back(tmp);
            listed.push_back({e.bytes.size(), hashOf(e.bytes), e.target});
        }
        interrupt(Stage::TemporariesWritten);
        journalWritten = true;
        FileSystem::writeUnflushed(journalPath, journalText(listed));
        syncFileSystemsOf(folders);
    } catch (...) {
        // Nothing was replaced: no journal may point at temporary files that are gone.
        if (journalWritten) ::unlink(journalPath.c_str());
        for (const auto& t : written) ::unlink(t.c_str());
        throw;
    }
    interrupt(Stage::JournalWritten);
    try {
        // Marked after the flush returned, so the mark never reaches the disk before what it
        // vouches for.
        fs::path durable = journalPath;
        durable += ".durable";
        if (std::rename(journalPath.c_str(), durable.c_str()) != 0)
            throw std::runtime_error(fmt::format("[FileCommit::commit] cannot mark the journal {0}: {1}",
                                                 journalPath.string(), std::strerror(errno)));
        // What the journals before this one describe is on the disk now.
        for (const auto& j : journals) ::unlink(j.path.c_str());
        for (size_t i = 0; i < entries_.size(); ++i) {
            const fs::path path = root_ / entries_[i].target;
            renameOrThrow(temporaryFor(path, number), path);
            if (i == 0) interrupt(Stage::OneRenamed);
        }
    } catch (const Unfinished&) {
        throw;
    } catch (const std::exception& e) {
        throw Unfinished(
            fmt::format("{0}; the journal stays and the next start-up completes the save", e.what()));
    }
}

FileCommit::Recovery FileCommit::recover(const fs::path& root, const std::vector<fs::path>& sweep,
                                         const fs::path& journal) {
    Recovery r;
    const auto journals = journalsIn(root, journal);
    std::set<fs::path> renamedIn;
    // Oldest first: a later commit's files win.
    for (const auto& j : journals) {
        bool damaged = false;
        const auto entries = readJournal(j.path, damaged);
        if (damaged) {
            // Torn while it was written: no file had been replaced yet.
            if (!j.durable) r.journalDamaged = true;
            continue;
        }
        // Every file the journal names must be there with the journal's bytes, either renamed
        // into place already or as its temporary file; only then is the save rolled forward.
        // One missing means the commit's flush never finished (no file was renamed then). A
        // journal marked durable had its flush finish: a file of it that is neither is one a later
        // write replaced, and the rest of it is rolled forward.
        std::vector<const JournalEntry*> toRename;
        bool complete = true;
        for (const auto& e : entries) {
            const fs::path path = root / e.target;
            if (holds(temporaryFor(path, j.number), e))
                toRename.push_back(&e);
            else if (!holds(path, e))
                complete = false;
        }
        if (!complete && !j.durable) {
            r.journalNotDurable = true;
            continue;
        }
        for (const JournalEntry* e : toRename) {
            const fs::path path = root / e->target;
            const fs::path tmp = temporaryFor(path, j.number);
            if (std::rename(tmp.c_str(), path.c_str()) != 0)
                throw std::runtime_error(fmt::format("[FileCommit::recover] cannot replace {0}: {1}",
                                                     path.string(), std::strerror(errno)));
            renamedIn.insert(path.parent_path());
            ++r.rolledForward;
        }
    }
    if (!journals.empty()) {
        r.journalFound = true;
        if (!renamedIn.empty()) {
            renamedIn.insert(root);
            syncFileSystemsOf(renamedIn);
        }
        // Made durable at once: a journal that came back after a power cut could otherwise be
        // taken for the journal of files that later saves have replaced.
        for (const auto& j : journals) ::unlink(j.path.c_str());
        FileSystem::syncFolder((root / journal).parent_path());
    }
    std::error_code ec;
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
