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
#include <ctime>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kMagic = "trimlands-commit 1";
// Journals that also hold the bytes of the files they name (see commit()): the second form tells
// a file's later changes by its commit's time, the third by what stood at its path.
constexpr const char* kMagicWithBytes = "trimlands-commit 2";
constexpr const char* kMagicWithIdentities = "trimlands-commit 3";
// A journal holds a handful of save files; anything larger is not one.
constexpr std::uintmax_t kMaxJournalBytes = 16u * 1024u * 1024u;

bool safeRelative(const fs::path& p) {
    if (p.empty() || p.is_absolute() || p.has_root_name()) return false;
    for (const auto& part : p) {
        const std::string s = part.string();
        if (s.empty() || s == "." || s == "..") return false;
    }
    return true;
}

// A file as it stands at a path: its inode, size and last write (nanoseconds). Inode 0: nothing.
struct FileIdentity {
    std::uint64_t inode = 0;
    std::uintmax_t size = 0;
    std::int64_t written = 0;
};

FileIdentity identityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_ino), static_cast<std::uintmax_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

struct JournalEntry {
    std::uintmax_t size = 0;
    std::uint64_t hash = 0;
    fs::path target;
    // Journals that hold the bytes: the bytes and whether an earlier commit's journal handed the
    // entry on.
    std::string bytes;
    bool carried = false;
    // The second form: when the entry was committed (the file system's clock, in nanoseconds).
    std::int64_t stamp = 0;
    // The third form: the file the commit made (the one renamed into place; its size is the
    // entry's), and what stood at the path before the commit replaced it.
    bool identities = false;
    FileIdentity made;
    FileIdentity before;
};

constexpr size_t kTrailerBytes = 21;  // "end " + 16 hex digits + "\n"

std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// The hash of the third form's journals: eight bytes a step in two independent lanes, so that a
// save's bytes hash in a few microseconds (the older journals' hash takes a byte a step).
std::uint64_t fastHash(std::string_view bytes) noexcept {
    constexpr std::uint64_t k1 = 0x9e3779b97f4a7c15ull, k2 = 0xc2b2ae3d27d4eb4full, k3 = 0x165667b19e3779f9ull;
    std::uint64_t a = k1 ^ bytes.size(), b = k2;
    const char* p = bytes.data();
    size_t left = bytes.size();
    auto word = [](const char* q) {
        std::uint64_t w;
        std::memcpy(&w, q, 8);
        return w;
    };
    for (; left >= 16; p += 16, left -= 16) {
        a = rotl((a ^ word(p)) * k1, 29);
        b = rotl((b ^ word(p + 8)) * k2, 31);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p, std::min<size_t>(left, 8));
    a = rotl((a ^ tail) * k1, 29);
    tail = 0;
    if (left > 8) std::memcpy(&tail, p + 8, left - 8);
    b = rotl((b ^ tail) * k2, 31);
    std::uint64_t h = a ^ rotl(b, 17) ^ (bytes.size() * k3);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

// "trimlands-commit 3", a line per file (size, hash, "o"wn or "c"arried, the file the commit made:
// inode and last write, what stood at the path before: inode, size, last write; then the path), "data",
// the files' bytes one after the other, then "end <hash of all before it>".
std::string journalWithBytes(const std::vector<JournalEntry>& entries) {
    std::string text = std::string(kMagicWithIdentities) + "\n";
    size_t total = 0;
    for (const auto& e : entries) {
        fmt::format_to(std::back_inserter(text), "{0} {1:016x} {2} {3} {4} {5} {6} {7} {8}\n", e.size, e.hash,
                       e.carried ? 'c' : 'o', e.made.inode, e.made.written, e.before.inode, e.before.size,
                       e.before.written, e.target.string());
        total += e.bytes.size();
    }
    text += "data\n";
    text.reserve(text.size() + total + kTrailerBytes + 1);
    for (const auto& e : entries) text += e.bytes;
    fmt::format_to(std::back_inserter(text), "\nend {0:016x}\n", fastHash(text));
    return text;
}

// The second and third forms.
bool parseJournalWithBytes(const std::string& text, std::vector<JournalEntry>& out) {
    if (text.size() < kTrailerBytes + 1) return false;
    const bool identities = text.starts_with(kMagicWithIdentities);
    auto hash = [&](std::string_view bytes) { return identities ? fastHash(bytes) : FileCommit::hashOf(bytes); };
    const size_t bodyEnd = text.size() - kTrailerBytes - 1;
    if (text.compare(bodyEnd, 5, "\nend ") != 0 ||
        text.compare(bodyEnd + 1, std::string::npos,
                     fmt::format("end {0:016x}\n", hash(std::string_view(text).substr(0, bodyEnd)))) != 0)
        return false;
    size_t at = text.find('\n');
    if (at == std::string::npos || text.compare(0, at, identities ? kMagicWithIdentities : kMagicWithBytes) != 0)
        return false;
    ++at;
    while (true) {
        const size_t eol = text.find('\n', at);
        if (eol == std::string::npos || eol > bodyEnd) return false;
        const std::string line = text.substr(at, eol - at);
        at = eol + 1;
        if (line == "data") break;
        JournalEntry e;
        e.identities = identities;
        std::istringstream in(line);
        std::string hexHash, kind;
        if (identities) {
            if (!(in >> e.size >> hexHash >> kind >> e.made.inode >> e.made.written >> e.before.inode >>
                  e.before.size >> e.before.written))
                return false;
            e.made.size = e.size;
        } else if (!(in >> e.size >> hexHash >> e.stamp >> kind)) {
            return false;
        }
        if (kind != "o" && kind != "c") return false;
        try {
            e.hash = std::stoull(hexHash, nullptr, 16);
        } catch (const std::exception&) {
            return false;
        }
        e.carried = kind == "c";
        std::string target;
        std::getline(in >> std::ws, target);
        e.target = target;
        if (!safeRelative(e.target)) return false;
        out.push_back(std::move(e));
    }
    for (auto& e : out) {
        if (e.size > bodyEnd - at) return false;
        e.bytes = text.substr(at, e.size);
        at += e.size;
        if (hash(e.bytes) != e.hash) return false;
    }
    return at == bodyEnd;
}

std::string journalText(const std::vector<JournalEntry>& entries) {
    std::string body = std::string(kMagic) + "\n";
    for (const auto& e : entries)
        body += fmt::format("{0} {1:016x} {2}\n", e.size, e.hash, e.target.string());
    body += fmt::format("end {0:016x}\n", FileCommit::hashOf(body));
    return body;
}

// The entries of a complete journal; false when it is damaged or not one.
bool parseJournal(const std::string& text, std::vector<JournalEntry>& out) {
    if (text.starts_with(kMagicWithBytes) || text.starts_with(kMagicWithIdentities))
        return parseJournalWithBytes(text, out);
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
        return bytes.size() == e.size && (e.identities ? fastHash(bytes) : FileCommit::hashOf(bytes)) == e.hash;
    } catch (const std::exception&) {
        return false;
    }
}

// Whether the file at `path`, which does not hold the bytes of the journal entry `e`, was put there
// or written by something other than the entry's commit after that commit (and so is newer than
// the journal). Not so when nothing is there, when it is the file the commit made, not written
// since (a power cut lost some of its bytes), or when it is still the file the commit replaced,
// as it was (the rename was lost). The third form tells by what stands at the path, its inode and
// the time of its last write as they were recorded (never against a clock); the second compared
// the last write with the commit's time.
bool replacedSince(const fs::path& path, const JournalEntry& e) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!e.identities)
        return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec > e.stamp;
    const FileIdentity now = identityOf(st);
    if (now.inode == e.made.inode && now.written == e.made.written) return false;
    const FileIdentity& b = e.before;
    return !(b.inode != 0 && now.inode == b.inode && now.size == b.size && now.written == b.written);
}

// Writes a commit's own new file (a temporary file or a journal) and returns what it made. One left
// at that name by an earlier run that stopped is the commit's own name: it is removed first.
FileIdentity writeOwnNew(const fs::path& path, std::string_view bytes, bool flush) {
    auto identity = [&](const FileSystem::NewFile& f) { return FileIdentity{f.inode, bytes.size(), f.written}; };
    try {
        return identity(FileSystem::writeNew(path, bytes, flush));
    } catch (const std::runtime_error&) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || ::unlink(path.c_str()) != 0) throw;
    }
    return identity(FileSystem::writeNew(path, bytes, flush));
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

std::vector<JournalEntry> readJournal(const fs::path& path, bool& damaged, bool* withBytes = nullptr) {
    std::vector<JournalEntry> entries;
    std::string text;
    try {
        text = FileSystem::readText(path, kMaxJournalBytes);
    } catch (const std::exception& e) {
        Log::errorFormat("[FileCommit] cannot read the journal: {0}", e.what());
    }
    damaged = !parseJournal(text, entries);
    if (damaged) entries.clear();
    if (withBytes)
        *withBytes = !damaged && (text.starts_with(kMagicWithBytes) || text.starts_with(kMagicWithIdentities));
    return entries;
}

// Whether any temporary file a journal names is still there: its commit stopped before its
// renames were all done. Entries handed on from an earlier journal have no temporary file.
bool unfinished(const fs::path& root, const FileCommit::Journal& j, const std::vector<JournalEntry>& entries,
                bool damaged) {
    struct stat st {};
    for (const auto& e : entries)
        if (!e.carried && ::lstat(temporaryFor(root / e.target, j.number).c_str(), &st) == 0) return true;
    return damaged && !j.durable;
}

// The journal the last finished commit of this process wrote, with its entries: the next commit
// in the same folder hands them on without reading the journal back, and needs not look for
// temporary files of it (its renames were all done). Only the one journal: saves of one game
// go to one folder.
class LastFinished {
public:
    void keep(const fs::path& base, FileCommit::Journal journal, std::vector<JournalEntry> entries) {
        std::lock_guard<std::mutex> lock(mutex_);
        base_ = base;
        journal_ = std::move(journal);
        entries_ = std::move(entries);
    }
    // The entries and the journal if the journals named `base` ("<root>/<journal>") are that
    // journal's, which is still there; forgotten either way (a failed commit that follows must
    // not find them). Every commit of this process goes through here, and one that did not finish
    // leaves nothing to take: so while that journal is there it is the only one.
    bool take(const fs::path& base, FileCommit::Journal& journal, std::vector<JournalEntry>& out) {
        std::lock_guard<std::mutex> lock(mutex_);
        struct stat st {};
        const bool same = !base_.empty() && base_ == base && ::lstat(journal_.path.c_str(), &st) == 0 &&
                          S_ISREG(st.st_mode);
        if (same) {
            journal = std::move(journal_);
            out = std::move(entries_);
        }
        base_.clear();
        journal_ = {};
        entries_.clear();
        return same;
    }

private:
    std::mutex mutex_;
    fs::path base_;
    FileCommit::Journal journal_;
    std::vector<JournalEntry> entries_;
};

LastFinished& lastFinished() {
    static LastFinished last;
    return last;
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
    // What would make a rename fail is found before any file is replaced; what stands at each
    // path now goes into the journal, so that recovery can tell it from a later write.
    std::vector<FileIdentity> before(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const fs::path path = root_ / entries_[i].target;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode))
            throw std::runtime_error(fmt::format("[FileCommit::commit] {0} is {1}, not a regular file",
                                                 path.string(), S_ISDIR(st.st_mode) ? "a folder" : "something else"));
        before[i] = identityOf(st);
    }
    // An earlier commit that could not finish (its temporary files are still here) is completed
    // first, so that nothing it still needs is lost behind this one. The newest journal's files
    // are handed on to this commit's journal (below).
    std::vector<Journal> journals;
    std::vector<JournalEntry> previous;
    bool previousHasBytes = false;
    // The journal this process's last commit here finished with is known without looking for it
    // or reading it (and forgotten by every commit, which may fail before it finishes).
    Journal last;
    const bool known = lastFinished().take(root_ / journal_, last, previous);
    if (known) {
        journals.push_back(std::move(last));
        previousHasBytes = true;
    } else {
        journals = journalsIn(root_, journal_);
    }
    for (size_t i = 0; i < journals.size() && !known; ++i) {
        bool damaged = false;
        bool withBytes = false;
        auto entries = readJournal(journals[i].path, damaged, &withBytes);
        if (unfinished(root_, journals[i], entries, damaged)) {
            recover(root_, {}, journal_);
            journals = journalsIn(root_, journal_);
            previous.clear();
            previousHasBytes = false;
            break;
        }
        if (i + 1 == journals.size()) {
            previous = std::move(entries);
            previousHasBytes = withBytes;
        }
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
    // One flush in all, whatever the number of files, and of this commit's own journal only: the
    // journal holds the bytes of every file (a write-ahead journal), so the temporary files need
    // no flush of their own. Once the journal is on the disk the save is durable: recover() puts
    // in place from the journal whatever file a power cut lost on its way, a temporary file or a
    // rename. No file is renamed before the flush has returned.
    //
    // Renames are never flushed; the files of the journal before this one are handed on into
    // this one (those this commit does not replace), so that it alone vouches for every file a
    // commit wrote, and the journals before it are removed once it is on the disk. Every entry
    // names the file its commit made and the file it replaced (by inode and last write, as read
    // back from the file system): a file at the path that is neither of them as they were was put
    // there or written by something other than a commit, and recover() leaves it. Every commit has its own number in its journal's and temporary files'
    // names, so that it never writes over anything the journal before it may still need. The
    // next start-up's recover() removes the last journal.
    const std::uint64_t number = journals.empty() ? 1 : journals.back().number + 1;
    const fs::path journalPath = root_ / fmt::format("{0}-{1}", journal_.string(), number);
    std::set<fs::path> folders{journalPath.parent_path()};
    std::vector<JournalEntry> listed;
    listed.reserve(entries_.size() + previous.size());
    std::vector<fs::path> written;
    bool journalWritten = false;
    try {
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            const fs::path path = root_ / e.target;
            // A file already there vouches for its folder.
            if (before[i].inode == 0 && folders.insert(path.parent_path()).second) {
                std::error_code ec;
                fs::create_directories(path.parent_path(), ec);
                if (ec)
                    throw std::runtime_error(fmt::format("[FileCommit::commit] cannot create the folder {0}: {1}",
                                                         path.parent_path().string(), ec.message()));
            }
            const fs::path tmp = temporaryFor(path, number);
            JournalEntry j;
            j.size = e.bytes.size();
            j.hash = fastHash(e.bytes);
            j.target = e.target;
            j.bytes = e.bytes;
            j.identities = true;
            j.before = before[i];
            j.made = writeOwnNew(tmp, e.bytes, false);
            written.push_back(tmp);
            listed.push_back(std::move(j));
        }
        interrupt(Stage::TemporariesWritten);
        if (previousHasBytes)
            for (auto& p : previous) {
                const bool replaced = std::any_of(entries_.begin(), entries_.end(),
                                                  [&](const Entry& e) { return e.target == p.target; });
                if (replaced) continue;
                p.carried = true;
                if (!p.identities) {
                    // An entry of an older build's journal: the file it vouches for is the one
                    // there now if that holds its bytes.
                    const fs::path path = root_ / p.target;
                    struct stat st {};
                    if (holds(path, p) && ::lstat(path.c_str(), &st) == 0) p.made = identityOf(st);
                    p.identities = true;
                    p.hash = fastHash(p.bytes);
                }
                listed.push_back(std::move(p));
            }
        journalWritten = true;
        writeOwnNew(journalPath, journalWithBytes(listed), true);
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
        // This journal vouches for what the journals before it do.
        for (const auto& j : journals) ::unlink(j.path.c_str());
        for (size_t i = 0; i < entries_.size(); ++i) {
            const fs::path path = root_ / entries_[i].target;
            renameOrThrow(temporaryFor(path, number), path);
            if (i == 0) interrupt(Stage::OneRenamed);
        }
        lastFinished().keep(root_ / journal_, Journal{durable, number, true}, std::move(listed));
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
        bool withBytes = false;
        const auto entries = readJournal(j.path, damaged, &withBytes);
        if (damaged) {
            // Torn while it was written: no file had been replaced yet.
            if (!j.durable) r.journalDamaged = true;
            Log::warningFormat("[FileCommit::recover] {0} is not a complete journal; it is dropped and no file is "
                               "rolled forward from it",
                               j.path.string());
            continue;
        }
        // Every file the journal names must be there with the journal's bytes, either renamed
        // into place already or as its temporary file; only then is the save rolled forward.
        // One missing means the commit's flush never finished (no file was renamed then). A
        // journal marked durable had its flush finish: a file of it that is neither is one a later
        // write replaced, and the rest of it is rolled forward.
        // A journal that holds the bytes is complete whatever became of the files: one that is
        // neither (also one that is gone) is written from it, unless it changed after its commit
        // (a write other than a commit's).
        std::vector<const JournalEntry*> toRename;
        bool complete = true;
        for (const auto& e : entries) {
            const fs::path path = root / e.target;
            const fs::path tmp = temporaryFor(path, j.number);
            if (holds(tmp, e)) {
                toRename.push_back(&e);
            } else if (!holds(path, e)) {
                if (!withBytes) {
                    complete = false;
                    continue;
                }
                if (replacedSince(path, e)) continue;
                std::error_code ec;
                fs::create_directories(path.parent_path(), ec);
                FileSystem::writeUnflushed(tmp, e.bytes);
                toRename.push_back(&e);
            }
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
            const std::string file = p.filename().string();
            // Something that is no regular file under a journal's name is never read as one.
            if (folder == root && file.starts_with(fs::path(journal).filename().string()) &&
                !entry.is_symlink(ec) && !entry.is_regular_file(ec) && p.extension() != ".tmp") {
                Log::warningFormat("[FileCommit::recover] {0} is not a regular file; it is left alone and read as "
                                   "no journal",
                                   p.string());
                continue;
            }
            if (p.extension() != ".tmp" || entry.is_directory(ec)) continue;
            // A stray temporary that is a FIFO, a link or a device is removed too (never opened).
            const bool odd = entry.is_symlink(ec) || !entry.is_regular_file(ec);
            if (::unlink(p.c_str()) == 0) {
                ++r.temporariesRemoved;
                if (odd)
                    Log::warningFormat("[FileCommit::recover] removed the temporary {0}, which was not a regular file",
                                       p.string());
            }
        }
    }
    return r;
}

}  // namespace engine
