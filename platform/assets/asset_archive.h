#pragma once
// Shipped asset archives: read-only zip files opened through PhysicsFS. An archive is held in
// memory while open, so several openings of one file (or of a file replaced on disk) never
// clash inside PhysicsFS.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class AssetArchive {
public:
    // Null, with the reason in error, when the file is missing or is not a readable zip.
    static std::shared_ptr<AssetArchive> Open(const std::string& path, std::string& error);
    ~AssetArchive();
    AssetArchive(const AssetArchive&) = delete;
    AssetArchive& operator=(const AssetArchive&) = delete;

    const std::string& Path() const { return path_; }
    // Every file of the archive by its path inside it, in the archive's (sorted) order.
    const std::vector<std::string>& FileNames() const { return names_; }
    bool Has(const std::string& name) const;
    // The bytes of one file; nothing when it is absent, unreadable or larger than an entry may
    // be, with the reason (naming the archive and the entry) in *error when asked for.
    std::optional<std::string> Read(const std::string& name, std::string* error = nullptr) const;

private:
    AssetArchive() = default;
    std::string path_;
    std::string id_;
    std::string mountPoint_;
    std::string bytes_;
    std::vector<std::string> names_;
};

// An archive being opened: done once it has been polled on a frame after the request.
class ArchiveRequest {
public:
    explicit ArchiveRequest(std::string path) : path_(std::move(path)) {}
    bool IsDone();
    // After done: the archive, or null with Error() set.
    std::shared_ptr<AssetArchive> Archive() const { return archive_; }
    const std::string& Error() const { return error_; }

private:
    std::string path_;
    bool done_ = false;
    std::shared_ptr<AssetArchive> archive_;
    std::string error_;
};

std::shared_ptr<ArchiveRequest> OpenArchiveAsync(const std::string& path);

// The folder the game's archives ship in: the one set here, else $STX_ASSETS_DIR, else the
// "assets" folder beside the content folder (the build tree's, or <prefix>/share/stumbrix's).
std::string ShippedFilesFolder();
void SetShippedFilesFolder(std::string folder);

}  // namespace platform
