/*
 * Forwards to engine::FileSystem and adds the stored hook and the folder options, so the steps of
 * a replacement and its failure handling are those of writeAtomic. The options are built anew in
 * each write(), so a hook set later applies from the next call.
 */
#include "framework/persistence/AtomicFileWriter.h"

#include "engine/platform/FileSystem.h"

namespace Telvo {

std::filesystem::path AtomicFileWriter::temporaryPathOf(const std::filesystem::path& path) {
    return engine::FileSystem::temporaryPathFor(path);
}

void AtomicFileWriter::write(const std::filesystem::path& path, std::string_view bytes,
                             bool syncFolder) const {
    engine::AtomicWrite how;
    how.makeFolder = false;  // the store makes its folder itself
    how.syncFolder = syncFolder;
    how.beforeReplace = beforeReplace_;
    engine::FileSystem::writeAtomic(path, bytes, how);
}

void AtomicFileWriter::syncFolder(const std::filesystem::path& folder) {
    engine::FileSystem::syncFolder(folder);
}

}  // namespace Telvo
