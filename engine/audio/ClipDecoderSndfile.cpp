#include "engine/audio/ClipDecoder.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace engine::clipdecode {

namespace {

// The decoder reads the file's bytes from memory: the file itself is read the guarded way (only a
// regular file, never a blocking open, at most the read cap).
struct MemoryFile {
    const std::string& bytes;
    sf_count_t at = 0;
};

SF_VIRTUAL_IO memoryIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) -> sf_count_t {
        return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
    };
    io.seek = [](sf_count_t offset, int whence, void* user) -> sf_count_t {
        auto* m = static_cast<MemoryFile*>(user);
        const auto size = static_cast<sf_count_t>(m->bytes.size());
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : size;
        const sf_count_t to = base + offset;
        if (to < 0 || to > size) return -1;
        m->at = to;
        return to;
    };
    io.read = [](void* out, sf_count_t count, void* user) -> sf_count_t {
        auto* m = static_cast<MemoryFile*>(user);
        const auto size = static_cast<sf_count_t>(m->bytes.size());
        const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - m->at));
        std::memcpy(out, m->bytes.data() + m->at, static_cast<size_t>(n));
        m->at += n;
        return n;
    };
    io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.tell = [](void* user) -> sf_count_t { return static_cast<MemoryFile*>(user)->at; };
    return io;
}

}  // namespace

bool withSndfile(const std::string& bytes, Decoded& out, std::string& error) {
    MemoryFile memory{bytes};
    SF_VIRTUAL_IO io = memoryIo();
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!f) {
        error = sf_strerror(nullptr);
        return false;
    }
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{f};
    out.channels = info.channels;
    out.frequency = info.samplerate;
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.samplerate > 384000 || info.frames < 0)
        return true;  // the caller names what is wrong
    // The header's frame count is a claim, not a size: the buffer grows with what is decoded,
    // starting from what the bytes present could hold, and stops at the longest clip allowed.
    const auto channels = static_cast<size_t>(info.channels);
    const auto maxFrames = static_cast<sf_count_t>(kMaxClipSeconds * std::min<double>(info.samplerate, kMaxCountedRate));
    out.samples.clear();
    out.samples.reserve(std::min(static_cast<size_t>(info.frames), bytes.size()) * channels);
    constexpr sf_count_t kChunk = 4096;
    std::vector<float> chunk(static_cast<size_t>(kChunk) * channels);
    sf_count_t got = 0;
    for (;;) {
        const sf_count_t n = sf_readf_float(f, chunk.data(), kChunk);
        if (n < 0) {
            error = sf_strerror(f);
            return false;
        }
        if (n == 0) break;
        got += n;
        if (got > maxFrames) {
            error = fmt::format("longer than {0:.0f} seconds; not decoded", kMaxClipSeconds);
            return false;
        }
        out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n * info.channels));
    }
    if (sf_error(f) != SF_ERR_NO_ERROR) {
        error = sf_strerror(f);
        return false;
    }
    if (got != info.frames) {
        error = fmt::format("the header promises {0} sample frames but {1} are there (the file is cut short or its "
                            "header lies)",
                            info.frames, got);
        return false;
    }
    return true;
}

}  // namespace engine::clipdecode
