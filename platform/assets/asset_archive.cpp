/*
 * Opens zip files by reading them whole into memory and mounting those bytes in PhysicsFS through
 * a custom stream, each archive under its own mount point. Open builds a sorted name list that Has
 * searches and Read consults before touching PhysicsFS. The streams only borrow the archive's
 * bytes, so the archive must outlive its mount, which its destructor removes. ArchiveRequest puts
 * off the opening until it is first polled, and the folder functions at the end choose where
 * shipped archives are looked for.
 */
#include "platform/assets/asset_archive.h"

#include "platform/core/content_folder.h"

#include <physfs.h>

#include <filesystem>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace platform {

namespace {

// PhysicsFS is started by the first archive opened; later calls find it running.
bool EnsurePhysFs(std::string& error) {
    if (PHYSFS_isInit()) return true;
    if (PHYSFS_init(nullptr)) return true;
    error = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    return false;
}

std::string LastError() {
    const char* e = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    return e ? e : "unknown error";
}

// Walks the tree depth first and collects files only. With dir "/a1", a file x.png in folder ui is
// checked as "/a1/ui/x.png" but stored as "ui/x.png". Entries that cannot be queried are left out.
void ListFiles(const std::string& dir, const std::string& prefix, std::vector<std::string>& out) {
    char** list = PHYSFS_enumerateFiles(dir.c_str());
    if (!list) return;
    for (char** i = list; *i; ++i) {
        std::string full = dir + "/" + *i;
        std::string relative = prefix.empty() ? std::string(*i) : prefix + "/" + *i;
        PHYSFS_Stat st;
        if (!PHYSFS_stat(full.c_str(), &st)) continue;
        if (st.filetype == PHYSFS_FILETYPE_DIRECTORY)
            ListFiles(full, relative, out);
        else
            out.push_back(relative);
    }
    PHYSFS_freeList(list);
}

// A read-only PhysicsFS stream over an archive's bytes. PhysicsFS's own memory stream
// (PHYSFS_mountMemory) is never freed when its archive is unmounted, so every archive opened
// would leak one; this one is freed through destroy, each duplicate on its own.
struct ByteStream {
    // Borrowed from the archive, never freed here.
    const std::string* bytes;
    PHYSFS_uint64 position = 0;
};

PHYSFS_Io* NewByteStreamIo(const std::string& bytes);

ByteStream& StreamOf(PHYSFS_Io* io) {
    return *static_cast<ByteStream*>(io->opaque);
}

PHYSFS_sint64 StreamRead(PHYSFS_Io* io, void* buffer, PHYSFS_uint64 length) {
    ByteStream& s = StreamOf(io);
    // Cannot wrap below zero, because StreamSeek refuses offsets past the end. With 10 bytes,
    // position 8 and a request for 5, 2 bytes are copied and the next read returns 0.
    const PHYSFS_uint64 left = s.bytes->size() - s.position;
    const PHYSFS_uint64 n = std::min(length, left);
    std::memcpy(buffer, s.bytes->data() + s.position, static_cast<size_t>(n));
    s.position += n;
    return static_cast<PHYSFS_sint64>(n);
}

PHYSFS_sint64 StreamWrite(PHYSFS_Io*, const void*, PHYSFS_uint64) {
    PHYSFS_setErrorCode(PHYSFS_ERR_READ_ONLY);
    return -1;
}

int StreamSeek(PHYSFS_Io* io, PHYSFS_uint64 offset) {
    ByteStream& s = StreamOf(io);
    // An offset equal to the size is allowed and leaves the stream at its end.
    if (offset > s.bytes->size()) {
        PHYSFS_setErrorCode(PHYSFS_ERR_PAST_EOF);
        return 0;
    }
    s.position = offset;
    return 1;
}

PHYSFS_sint64 StreamTell(PHYSFS_Io* io) {
    return static_cast<PHYSFS_sint64>(StreamOf(io).position);
}

PHYSFS_sint64 StreamLength(PHYSFS_Io* io) {
    return static_cast<PHYSFS_sint64>(StreamOf(io).bytes->size());
}

PHYSFS_Io* StreamDuplicate(PHYSFS_Io* io) {
    // The duplicate shares the bytes but has its own position, starting at 0.
    return NewByteStreamIo(*StreamOf(io).bytes);
}

int StreamFlush(PHYSFS_Io*) {
    return 1;
}

void StreamDestroy(PHYSFS_Io* io) {
    // The stream goes first, since its pointer is held inside the io freed next.
    std::unique_ptr<ByteStream>(static_cast<ByteStream*>(io->opaque)).reset();
    std::unique_ptr<PHYSFS_Io>(io).reset();
}

// Handed to PhysicsFS, which owns it from then on and calls destroy when it lets go.
PHYSFS_Io* NewByteStreamIo(const std::string& bytes) {
    auto stream = std::make_unique<ByteStream>(ByteStream{&bytes});
    auto io = std::make_unique<PHYSFS_Io>(PHYSFS_Io{0, stream.release(), StreamRead, StreamWrite,
                                                    StreamSeek, StreamTell, StreamLength,
                                                    StreamDuplicate, StreamFlush, StreamDestroy});
    return io.release();
}

std::string& FolderOverride() {
    static std::string folder;
    return folder;
}

}  // namespace

std::shared_ptr<AssetArchive> AssetArchive::Open(const std::string& path, std::string& error) {
    if (!EnsurePhysFs(error)) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "no such file";
        return nullptr;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::shared_ptr<AssetArchive> archive(new AssetArchive());
    archive->path_ = path;
    archive->bytes_ = std::move(buffer).str();
    static int counter = 0;
    ++counter;
    // Unique names: PhysicsFS refuses a second mount of an archive name it already holds.
    archive->id_ = "archive" + std::to_string(counter) + ".zip";
    archive->mountPoint_ = "/a" + std::to_string(counter);
    // The stream keeps the address of bytes_, so the bytes must be in place by now and must not
    // change while mounted.
    PHYSFS_Io* io = NewByteStreamIo(archive->bytes_);
    if (!PHYSFS_mountIo(io, archive->id_.c_str(), archive->mountPoint_.c_str(), 1)) {
        error = LastError();
        io->destroy(io);  // a refused stream stays the caller's
        // An empty id tells the destructor that there is nothing to unmount.
        archive->id_.clear();
        return nullptr;
    }
    ListFiles(archive->mountPoint_, "", archive->names_);
    // Has relies on this order for its binary search.
    std::sort(archive->names_.begin(), archive->names_.end());
    return archive;
}

AssetArchive::~AssetArchive() {
    // Members are destroyed after this body, so bytes_ is still alive while PhysicsFS lets go of
    // the stream.
    if (!id_.empty()) PHYSFS_unmount(id_.c_str());
}

bool AssetArchive::Has(const std::string& name) const {
    return std::binary_search(names_.begin(), names_.end(), name);
}

std::optional<std::string> AssetArchive::Read(const std::string& name) const {
    // Directories are not in the list, so asking for one gives nothing.
    if (!Has(name)) return std::nullopt;
    std::string full = mountPoint_ + "/" + name;
    PHYSFS_File* file = PHYSFS_openRead(full.c_str());
    if (!file) return std::nullopt;
    std::string out;
    PHYSFS_sint64 length = PHYSFS_fileLength(file);
    // An empty file skips the read and yields an empty string, distinct from the nullopt of an
    // absent one.
    if (length > 0) {
        out.resize(static_cast<size_t>(length));
        PHYSFS_sint64 got = PHYSFS_readBytes(file, out.data(), static_cast<PHYSFS_uint64>(length));
        // A short read counts as failure, so partial contents are never returned.
        if (got != length) {
            PHYSFS_close(file);
            return std::nullopt;
        }
    }
    PHYSFS_close(file);
    return out;
}

bool ArchiveRequest::IsDone() {
    if (!done_) {
        // The first poll does the whole opening inside this call; later polls reuse the outcome. A
        // failed opening is also done, with a null archive and the reason in error_.
        done_ = true;
        archive_ = AssetArchive::Open(path_, error_);
    }
    return true;
}

std::shared_ptr<ArchiveRequest> OpenArchiveAsync(const std::string& path) {
    return std::make_shared<ArchiveRequest>(path);
}

std::string ShippedFilesFolder() {
    if (!FolderOverride().empty()) return FolderOverride();
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("STX_ASSETS_DIR"); dir && *dir) return dir;
    const std::string& content = ContentFolder();
    if (content.empty()) return "assets";
    // A content folder of "/g/content" gives "/g/assets".
    return (std::filesystem::path(content).parent_path() / "assets").string();
}

void SetShippedFilesFolder(std::string folder) {
    FolderOverride() = std::move(folder);
}

}  // namespace platform
