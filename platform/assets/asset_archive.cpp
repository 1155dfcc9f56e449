#include "platform/assets/asset_archive.h"

#include "platform/core/content_file.h"
#include "platform/core/content_folder.h"

#include <fmt/format.h>

#include <physfs.h>

#include <filesystem>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

namespace platform {

namespace {

constexpr uint64_t kMostEntries = 100000;
constexpr long kDeepestEntry = 64;

bool EnsurePhysFs(std::string& error) {
    if (PHYSFS_isInit()) return true;
    // PhysicsFS asks for the program's path only to name a base folder the game never reads;
    // where it cannot find the program itself (in a browser) the root stands in.
    if (PHYSFS_init("/")) return true;
    error = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    return false;
}

std::string LastError() {
    const char* e = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    return e ? e : "unknown error";
}

// Every file below `top`, walked with a list of folders still to visit rather than by
// recursion: an entry's path may hold thousands of folders. A damaged directory can name an
// empty entry (a folder inside itself), which is passed over; the walk never lists more than
// an archive may hold.
void ListFiles(const std::string& top, std::vector<std::string>& out) {
    std::vector<std::pair<std::string, std::string>> folders{{top, ""}};  // (full, relative)
    size_t visited = 0;
    while (!folders.empty() && ++visited <= kMostEntries) {
        auto [dir, prefix] = std::move(folders.back());
        folders.pop_back();
        char** list = PHYSFS_enumerateFiles(dir.c_str());
        if (!list) continue;
        for (char** i = list; *i; ++i) {
            const std::string_view entry(*i);
            if (entry.empty() || entry == "." || entry == ".." || out.size() >= kMostEntries)
                continue;
            std::string full = dir + "/" + *i;
            std::string relative = prefix.empty() ? std::string(*i) : prefix + "/" + *i;
            PHYSFS_Stat st;
            if (!PHYSFS_stat(full.c_str(), &st)) continue;
            if (st.filetype == PHYSFS_FILETYPE_DIRECTORY)
                folders.emplace_back(std::move(full), std::move(relative));
            else
                out.push_back(std::move(relative));
        }
        PHYSFS_freeList(list);
    }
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

// Little-endian fields of the zip format, read only inside the bytes.
uint64_t Field(const std::string& bytes, size_t at, int size) {
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

// PhysicsFS builds its folder tree recursively, one call per folder of an entry's path; a path
// is therefore held to a sane number of folders, and the directory to a sane number of entries,
// before the archive is handed to it. Why the directory is refused, or nothing (a directory
// that cannot be found is left for PhysicsFS to report).
std::optional<std::string> RefuseDirectory(const std::string& bytes) {
    constexpr size_t kEnd = 22;  // the end-of-directory record without its comment
    if (bytes.size() < kEnd) return std::nullopt;
    size_t end = std::string::npos;
    const size_t lowest = bytes.size() > kEnd + 0xFFFF ? bytes.size() - kEnd - 0xFFFF : 0;
    for (size_t at = bytes.size() - kEnd + 1; at-- > lowest;)
        if (Field(bytes, at, 4) == 0x06054b50) {
            end = at;
            break;
        }
    if (end == std::string::npos) return std::nullopt;
    uint64_t count = Field(bytes, end + 10, 2);
    uint64_t offset = Field(bytes, end + 16, 4);
    if ((count == 0xFFFF || offset == 0xFFFFFFFF) && end >= 20 &&
        Field(bytes, end - 20, 4) == 0x07064b50) {  // the zip64 record holds the real ones
        const uint64_t record = Field(bytes, end - 20 + 8, 8);
        if (record > bytes.size() || bytes.size() - record < 56 ||
            Field(bytes, static_cast<size_t>(record), 4) != 0x06064b50)
            return std::nullopt;
        count = Field(bytes, static_cast<size_t>(record) + 32, 8);
        offset = Field(bytes, static_cast<size_t>(record) + 48, 8);
    }
    if (count > kMostEntries)
        return fmt::format("the archive lists {} entries, more than the {} it may hold", count,
                           kMostEntries);
    size_t at = static_cast<size_t>(std::min<uint64_t>(offset, bytes.size()));
    for (uint64_t i = 0; i < count; ++i) {
        constexpr size_t kHeader = 46;
        if (bytes.size() - at < kHeader || Field(bytes, at, 4) != 0x02014b50) break;
        const size_t nameLength = Field(bytes, at + 28, 2);
        const size_t rest = nameLength + Field(bytes, at + 30, 2) + Field(bytes, at + 32, 2);
        if (bytes.size() - at - kHeader < nameLength) break;
        const std::string_view name(bytes.data() + at + kHeader, nameLength);
        const auto folders = std::count(name.begin(), name.end(), '/');
        if (folders > kDeepestEntry)
            return fmt::format("the entry \"{}...\" lies {} folders deep, more than {}",
                               name.substr(0, 40), folders, kDeepestEntry);
        at += kHeader + rest;
        if (at > bytes.size()) break;
    }
    return std::nullopt;
}

std::string& FolderOverride() {
    static std::string folder;
    return folder;
}

}  // namespace

std::shared_ptr<AssetArchive> AssetArchive::Open(const std::string& path, std::string& error) {
    if (!EnsurePhysFs(error)) return nullptr;
    auto bytes = ReadBoundedFile(path, content_limits::kArchiveBytes, error);
    if (!bytes) return nullptr;
    if (auto why = RefuseDirectory(*bytes)) {
        error = path + ": " + *why;
        return nullptr;
    }
    std::shared_ptr<AssetArchive> archive(new AssetArchive());
    archive->path_ = path;
    archive->bytes_ = std::move(*bytes);
    static int counter = 0;
    ++counter;
    // Unique names: PhysicsFS refuses a second mount of an archive name it already holds.
    archive->id_ = "archive" + std::to_string(counter) + ".zip";
    archive->mountPoint_ = "/a" + std::to_string(counter);
    PHYSFS_Io* io = NewByteStreamIo(archive->bytes_);
    if (!PHYSFS_mountIo(io, archive->id_.c_str(), archive->mountPoint_.c_str(), 1)) {
        error = LastError();
        io->destroy(io);  // a refused stream stays the caller's
        archive->id_.clear();
        return nullptr;
    }
    ListFiles(archive->mountPoint_, archive->names_);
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

std::optional<std::string> AssetArchive::Read(const std::string& name, std::string* error) const {
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = path_ + ": " + name + ": " + why;
        return std::nullopt;
    };
    if (!Has(name)) return fail("no such entry");
    std::string full = mountPoint_ + "/" + name;
    PHYSFS_File* file = PHYSFS_openRead(full.c_str());
    if (!file) return fail(LastError());
    std::string out;
    // The size the archive's directory gives, before anything is inflated: a small archive can
    // declare an entry of gigabytes.
    PHYSFS_sint64 length = PHYSFS_fileLength(file);
    if (length > static_cast<PHYSFS_sint64>(content_limits::kArchiveEntryBytes)) {
        PHYSFS_close(file);
        return fail(fmt::format("the entry holds {} bytes, more than the {} an entry may hold",
                                length, content_limits::kArchiveEntryBytes));
    }
    if (length > 0) {
        out.resize(static_cast<size_t>(length));
        PHYSFS_sint64 got = PHYSFS_readBytes(file, out.data(), static_cast<PHYSFS_uint64>(length));
        if (got != length) {
            PHYSFS_close(file);
            return fail("the entry is damaged: " + LastError());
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
