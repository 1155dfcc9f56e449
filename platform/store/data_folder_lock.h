#pragma once
// One game per data folder. Two games on one folder each keep the store in memory and write
// their own values back over the other's, so the later one would undo the earlier one's wins.
// The first game holds an advisory lock on the folder itself (flock on the directory, so no
// file is left behind and a read-only folder can be locked too) for as long as it runs; a
// second one is refused before it writes anything. The lock dies with its process, however it
// ends, so a killed game never keeps the folder locked.
//
//   platform::DataFolderLock lock(folder);
//   if (!lock.Held()) { report lock.Problem(); exit non-zero; }

#include <filesystem>
#include <string>

namespace platform {

class DataFolderLock {
public:
    // Takes the lock at once or not at all: the game never waits for another one to end.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // Why the lock is not held, naming the folder.
    const std::string& Problem() const { return problem_; }

private:
    int fd_ = -1;
    std::string problem_;
};

}  // namespace platform
