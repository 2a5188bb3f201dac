#pragma once
// Replaces several files as one: after a crash or power cut at any moment, once the next start-up
// has run recover(), either every file holds its new bytes or every file its old ones.
//
// A commit writes each file's bytes to a temporary file beside it and records the set in a small
// journal ("<root>/<journal>-<n>", n counting the commits: size, hash and path of every file, the
// file the commit made and the one it replaces (by inode, size and last write), then the files'
// bytes, closed by a hash of its own text), then flushes that journal
// alone, once; only then are the temporary files renamed into place. The journal also holds the
// files of the journal before it that this commit does not replace, so it alone vouches for every
// file committed, and it stays, marked durable, until the next commit's journal is on the disk.
// recover() finishes every commit whose journal is complete: each file it names is put in place
// from its temporary file or from the journal's bytes, unless what stands at its path is neither
// the file the commit made nor the one it replaced (a write other than a commit's, which is left
// as it is; no file time is compared with any clock), and it removes the journals and the temporary files that no journal
// names. Journals of older builds, which hold no bytes, roll forward only when every file they
// name is on the disk with their bytes.
// A commit of a single file while no other is in flight needs no journal: an atomic replace is
// enough.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FileCommit {
public:
    static constexpr const char* kJournalName = "commit.journal";

    // The points a commit passes, for tests that interrupt it there (see setInterruption).
    enum class Stage { TemporariesWritten, JournalWritten, OneRenamed };

    // Every target lives under `root`; the journals are `root / journal` with their number.
    explicit FileCommit(std::filesystem::path root, std::filesystem::path journal = kJournalName);

    // Stages `bytes` for `target`, a path relative to the root without "." or ".." parts. Throws
    // std::invalid_argument for any other path.
    void add(const std::filesystem::path& target, std::string bytes);
    [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
    [[nodiscard]] size_t size() const noexcept { return entries_.size(); }

    // A commit that failed after its journal was durable: some files may be replaced already, and
    // the next recover() (at the latest the next start-up) completes it.
    class Unfinished : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Replaces every staged file. Throws std::runtime_error naming the file and the reason. A
    // failure before the journal is durable leaves every old file as it was (the temporary files
    // are removed); a failure after it throws Unfinished.
    void commit();

    // An exception thrown by `hook` at a stage aborts the commit there as a crash would: nothing
    // is cleaned up.
    void setInterruption(std::function<void(Stage)> hook) { interruption_ = std::move(hook); }

    struct Recovery {
        // A journal was there: that of the last commit, which a finished run leaves, or of one a
        // crash interrupted.
        bool journalFound = false;
        // The journal was damaged (a crash while it was written): nothing was rolled forward.
        bool journalDamaged = false;
        // The journal was complete but not every file it names was on the disk (a crash before
        // the commit's first flush finished): nothing was rolled forward.
        bool journalNotDurable = false;
        int rolledForward = 0;
        int temporariesRemoved = 0;
    };
    // Start-up: rolls a journal left by a crash forward and removes the temporary files ("*.tmp")
    // of interrupted writes from `root` and the folders `sweep` (relative to the root). Throws
    // std::runtime_error when a file the journal names cannot be renamed into place (the journal
    // then stays for the next attempt).
    static Recovery recover(const std::filesystem::path& root,
                            const std::vector<std::filesystem::path>& sweep,
                            const std::filesystem::path& journal = kJournalName);

    // The journals under `root`, oldest first ("<journal>" itself is that of an older build and
    // counts as number 0).
    struct Journal {
        std::filesystem::path path;
        std::uint64_t number = 0;
        bool durable = false;  // its commit's flush had finished
    };
    [[nodiscard]] static std::vector<Journal> journalsIn(const std::filesystem::path& root,
                                                         const std::filesystem::path& journal = kJournalName);

    // The hash the journals of the first two forms record for a file's bytes (those this build
    // writes use a faster one of their own).
    [[nodiscard]] static std::uint64_t hashOf(std::string_view bytes) noexcept;

private:
    struct Entry {
        std::filesystem::path target;  // relative to the root
        std::string bytes;
    };
    void interrupt(Stage s) const {
        if (interruption_) interruption_(s);
    }

    std::filesystem::path root_;
    std::filesystem::path journal_;
    std::vector<Entry> entries_;
    std::function<void(Stage)> interruption_;
};

}  // namespace engine
