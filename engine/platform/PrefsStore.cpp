/*
 * Holds preferences in memory and carries them to a JSON file in the runtime's data folder. The
 * constructor loads the file; setters and deletions mark the store dirty through changed, and a
 * later flush writes the whole map, at a frame end, on save, while quitting or in the destructor.
 * A larger FileCommit can take the pending values instead, with stageInto before it and committed
 * after it. A file that cannot be used is moved aside, and when neither that nor a needed copy
 * succeeds, fileBlocked_ keeps the store from writing over it.
 */
#include "engine/platform/PrefsStore.h"

#include "engine/platform/FileCommit.h"
#include "engine/platform/FileSystem.h"
#include "engine/reflect/Json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include <fmt/ranges.h>

namespace engine {
namespace {

// File layout: {"version": 1, "int": {key: n}, "float": {key: x}, "string": {key: "text"}}.
// A section per kind keeps a float such as 2.0 (written "2") a float when read back.
constexpr int kFormatVersion = 1;

// Decodes each character to its code point and checks the value as well as the bit patterns. The
// bytes C3 A9 give 3, then (3 << 6) | 0x29 = 0xE9, which is accepted. Empty text is valid.
bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the character's last byte, so a sequence cut off by the end of
        // the text is refused before it is read.
        if (i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point that needs each number of extra bytes. It rejects overlong forms: C0
        // 80 decodes to 0, below the 0x80 required of two bytes. The range D800 to DFFF is
        // reserved for UTF-16 surrogates and is not valid in UTF-8.
        static constexpr std::uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Setters call this before touching the map, so a refused key leaves the store unchanged. The
// method name is used only in the message.
void checkKey(const char* method, std::string_view key) {
    if (!validUtf8(key))
        throw std::invalid_argument(fmt::format("[Prefs::{0}] the key is not valid UTF-8 text", method));
}

// A file that cannot be read as preferences at all; its text says why.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A file written by a newer build, in a layout this one does not know.
struct Newer : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the document into `out`. A value that does not fit its section is left out and described
// in `faults`, so that one bad value never costs the others; only a document that is not
// preferences at all throws.
template <class Map>
void readDocument(const Value& doc, Map& out, std::vector<std::string>& faults) {
    if (!doc.isObject()) throw Damaged("the top level is not a JSON object");
    const Value* version = doc.find("version");
    // A missing or older version is only a fault, and the sections are still read; a newer one
    // throws, because its layout may mean something else.
    if (!version || !version->isInt())
        faults.push_back("\"version\" is missing or not an integer");
    else if (version->asInt() > kFormatVersion)
        throw Newer(fmt::format("it was written by a newer build (version {0}, this build reads {1})",
                                version->asInt(), kFormatVersion));
    else if (version->asInt() < kFormatVersion)
        faults.push_back(fmt::format("\"version\" {0} is not a known version", version->asInt()));
    for (const auto& [name, section] : doc.members()) {
        if (name == "version") continue;
        if (name != "int" && name != "float" && name != "string") {
            faults.push_back(fmt::format("unknown section \"{0}\"", name));
            continue;
        }
        if (!section.isObject()) {
            faults.push_back(fmt::format("section \"{0}\" is not an object", name));
            continue;
        }
        for (const auto& [key, v] : section.members()) {
            // The map is shared by the three sections, so a key may occur in only one of them.
            // With "a" as 5 in "int" and again as 2.5 in "float" after it, 5 stays.
            if (out.count(key)) {
                faults.push_back(fmt::format("key \"{0}\" appears twice; the first value is kept", key));
                continue;
            }
            if (name == "int") {
                // An integral number written with a fraction ("5.0") loses nothing as an integer.
                const bool integral =
                    v.isInt() || (v.isNumber() && std::isfinite(v.asDouble()) &&
                                  std::floor(v.asDouble()) == v.asDouble() && std::fabs(v.asDouble()) < 1e10);
                // The 1e10 limit keeps the conversion to 64 bits defined, and the 32-bit limits
                // are checked afterwards. So 5.0 becomes 5, 5.5 is not integral, and 3000000000.0
                // is integral but out of range.
                const std::int64_t n =
                    integral ? (v.isInt() ? v.asInt() : static_cast<std::int64_t>(v.asDouble())) : 0;
                if (!integral || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
                    faults.push_back(fmt::format("key \"{0}\" in \"int\" is not a 32-bit integer", key));
                    continue;
                }
                // The cast selects the int alternative of the entry, which is what getInt looks
                // for.
                out.emplace(key, static_cast<int>(n));
            } else if (name == "float") {
                // Up to half a unit past the largest float still rounds to it.
                if (!v.isNumber() || !std::isfinite(v.asDouble()) ||
                    std::fabs(v.asDouble()) >= 0x1.ffffffp+127) {
                    faults.push_back(fmt::format("key \"{0}\" in \"float\" is not a finite number", key));
                    continue;
                }
                // The limit above is the halfway point between the largest float and the next
                // step, and that point itself would round to infinity; this is why it is excluded
                // with >= and the cast stays finite.
                out.emplace(key, static_cast<float>(v.asDouble()));
            } else {
                if (!v.isString()) {
                    faults.push_back(fmt::format("key \"{0}\" in \"string\" is not a text", key));
                    continue;
                }
                out.emplace(key, v.asString());
            }
        }
    }
}

}  // namespace

PrefsStore::PrefsStore() : runtime_(&Runtime::current()) {
    const auto& dir = runtime_->options().dataDir;
    // path_ stays empty on this way out, and flush and stageInto take that to mean memory only.
    if (dir.empty()) {
        Log::warning(
            "[PrefsStore::load] the runtime has no persistent data folder; preferences are kept in memory "
            "only");
        return;
    }
    path_ = dir / kFileName;
    load();
}

// The runtime has to outlive the store, because flush reads its clock when changes are pending.
PrefsStore::~PrefsStore() {
    try {
        flush();
    } catch (...) {
        // flush logs its own failures; nothing may escape a destructor.
    }
}

void PrefsStore::load() {
    // A save interrupted by a crash is finished (or its leftovers removed) before anything is read.
    try {
        FileCommit::recover(path_.parent_path(), {});
    } catch (const std::exception& e) {
        // A failed recovery is logged but does not stop the load, since the preference file itself
        // may still be readable.
        Log::errorFormat("[PrefsStore::load] {0}", e.what());
    }
    if (!FileSystem::exists(path_)) return;
    // Filled separately and moved into values_ only after the whole document is read, so an
    // exception midway leaves the store empty and not half loaded.
    std::map<std::string, Entry, std::less<>> loaded;
    std::vector<std::string> faults;
    std::string fault;
    const char* tag = "corrupt";
    try {
        const std::string text = FileSystem::readText(path_);
        readDocument(json::parse(text), loaded, faults);
        values_ = std::move(loaded);
        if (faults.empty()) return;
        // Every other key is loaded; the file as it was is kept before anything writes over it.
        std::string where;
        try {
            where = fmt::format("the original file is kept as {0}",
                                FileSystem::keepCopy(path_, "invalid").filename().string());
        } catch (const std::exception& e) {
            // With no copy made, the file is the only record of the faulty values, so later saves
            // must not replace it. The good keys remain usable in memory.
            fileBlocked_ = true;
            where = fmt::format(
                "the original file could not be copied aside ({0}) and will not be written to", e.what());
        }
        Log::errorFormat(
            "[PrefsStore::load] {0}: {1}; those keys keep their defaults, the others are loaded, {2}",
            path_.string(), fmt::join(faults, "; "), where);
        return;
    } catch (const Newer& e) {
        // Newer has to be caught before std::exception, its base class, or the file would be set
        // aside under the "corrupt" tag.
        fault = e.what();
        tag = "newer";
    } catch (const std::exception& e) {
        fault = e.what();
    }
    try {
        // Moving the file away frees its path, so the next save can create a fresh one without
        // destroying the old contents.
        const auto aside = FileSystem::moveAside(path_, tag);
        Log::errorFormat(
            "[PrefsStore::load] {0} cannot be used ({1}); starting with empty preferences, the file is kept "
            "as "
            "{2}",
            path_.string(), fault, aside.filename().string());
    } catch (const std::exception& e) {
        fileBlocked_ = true;
        Log::errorFormat(
            "[PrefsStore::load] {0} cannot be used ({1}) and could not be moved aside ({2}); starting with "
            "empty "
            "preferences that will not be written to the file",
            path_.string(), fault, e.what());
    }
}

// Adds the pending values to a commit that the caller carries out, and returns whether it added
// anything. dirty_ stays set, so if the commit fails the values are still due for a later flush.
bool PrefsStore::stageInto(FileCommit& commit, const std::filesystem::path& root) {
    if (!dirty_ || path_.empty() || fileBlocked_) return false;
    const std::filesystem::path relative = path_.lexically_relative(root);
    // The file has to lie below the commit's root. From root /a, a file /b/p is relative as ../b/p
    // and is refused, and an empty result means that no relative path exists.
    if (relative.empty() || *relative.begin() == "..") return false;
    commit.add(relative, serialize());
    return true;
}

// To be called only once the commit has succeeded, with no change made since stageInto; otherwise
// values that never reached the file would count as saved.
void PrefsStore::committed() {
    dirty_ = false;
    lastFlush_ = now();
}

bool PrefsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int PrefsStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // The stored kind has to match exactly: a key set with setFloat gives getInt its default, with
    // no conversion.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float PrefsStore::getFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PrefsStore::getString(std::string_view key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void PrefsStore::setInt(std::string_view key, int value) {
    checkKey("setInt", key);
    auto it = values_.find(key);
    // Entries are equal only when kind and value both match, so an int 2 over a float 2.0 is a
    // change, while repeating the same int causes no write.
    if (it != values_.end() && it->second == Entry(value)) return;
    values_.insert_or_assign(std::string(key), Entry(value));
    changed();
}

void PrefsStore::setFloat(std::string_view key, float value) {
    checkKey("setFloat", key);
    // JSON has no form for NaN or infinity. A NaN would also compare unequal to itself and count
    // as a change at every call.
    if (!std::isfinite(value))
        throw std::invalid_argument(
            fmt::format("[Prefs::setFloat] the value for \"{0}\" is not a finite number", key));
    auto it = values_.find(key);
    if (it != values_.end() && it->second == Entry(value)) return;
    values_.insert_or_assign(std::string(key), Entry(value));
    changed();
}

void PrefsStore::setString(std::string_view key, std::string_view value) {
    checkKey("setString", key);
    if (!validUtf8(value))
        throw std::invalid_argument(
            fmt::format("[Prefs::setString] the value for \"{0}\" is not valid UTF-8 text", key));
    Entry e{std::string(value)};
    auto it = values_.find(key);
    if (it != values_.end() && it->second == e) return;
    values_.insert_or_assign(std::string(key), std::move(e));
    changed();
}

void PrefsStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Deleting an absent key leaves the store clean, so no write follows.
    if (it == values_.end()) return;
    values_.erase(it);
    changed();
}

// Marks a change even when the map was already empty.
void PrefsStore::deleteAll() {
    values_.clear();
    changed();
}

void PrefsStore::save() { flush(); }

void PrefsStore::changed() {
    dirty_ = true;
    // Once quitting has begun there may be no further frame end to carry the change out.
    if (runtime_->isQuitting() || runtime_->hasQuit()) flush();
}

double PrefsStore::now() const { return runtime_->timeState().realtime; }

void PrefsStore::onEndOfFrame() {
    // While frameFlushHeld_ is set, changes stay pending and are picked up at a frame end after it
    // is cleared.
    if (!dirty_ || frameFlushHeld_) return;
    // The interval groups frequent changes into one write; a requested quit overrides it, since
    // few frame ends may remain.
    if (runtime_->quitRequested() || now() - lastFlush_ >= kFlushInterval) flush();
}

// The kind of each entry decides its section, which is how readDocument restores the kind later.
// All three sections are written even when they are empty.
std::string PrefsStore::serialize() const {
    Value ints = Value::object(), floats = Value::object(), strings = Value::object();
    for (const auto& [key, entry] : values_) {
        if (const int* i = std::get_if<int>(&entry))
            ints.set(key, *i);
        else if (const float* f = std::get_if<float>(&entry))
            floats.set(key, *f);
        else
            strings.set(key, std::get<std::string>(entry));
    }
    Value doc = Value::object();
    doc.set("version", kFormatVersion);
    doc.set("int", std::move(ints));
    doc.set("float", std::move(floats));
    doc.set("string", std::move(strings));
    return json::write(doc);
}

// Returns false only when a write was tried and failed.
bool PrefsStore::flush() {
    if (!dirty_) return true;
    // Stamped before the attempt, so a failed write also waits out the interval instead of being
    // repeated at every frame end.
    lastFlush_ = now();
    // There is no file to write to, so the change counts as handled; the values remain readable in
    // memory until the store is destroyed.
    if (path_.empty() || fileBlocked_) {
        dirty_ = false;
        return true;
    }
    try {
        FileSystem::writeAtomic(path_, serialize());
        dirty_ = false;
        return true;
    } catch (const std::exception& e) {
        // Kept pending: the next frame end after the interval tries again.
        Log::errorFormat("[PrefsStore::flush] preferences could not be saved: {0}", e.what());
        return false;
    }
}

}  // namespace engine
