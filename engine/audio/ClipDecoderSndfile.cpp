#include "engine/audio/ClipDecoder.h"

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
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames < 0) return true;
    out.samples.assign(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels), 0.0f);
    const sf_count_t got = sf_readf_float(f, out.samples.data(), info.frames);
    if (got < 0) {
        error = sf_strerror(f);
        return false;
    }
    out.samples.resize(static_cast<size_t>(got) * static_cast<size_t>(info.channels));
    return true;
}

}  // namespace engine::clipdecode
