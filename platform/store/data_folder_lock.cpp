/*
 * Opens the folder and tries a non-blocking exclusive flock on that descriptor, which is kept open
 * until destruction; on either failure fd_ stays -1 and problem_ says why.
 */
#include "platform/store/data_folder_lock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    // The folder must already exist. An flock lasts while any copy of its descriptor is open, so
    // without O_CLOEXEC a program started by the game could keep the folder locked after it ends.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        problem_ = fmt::format("Cannot open the data folder {}: {}", folder.string(),
                               std::strerror(errno));
        return;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close() may overwrite errno.
        const int error = errno;
        close(fd);
        // A second lock object within the same process gets EWOULDBLOCK too, since each open() is
        // a separate flock owner.
        problem_ = error == EWOULDBLOCK
                       ? fmt::format(
                             "The data folder {} is in use by another game; quit that "
                             "one first, or give this one another --data-dir.",
                             folder.string())
                       : fmt::format("Cannot lock the data folder {}: {}", folder.string(),
                                     std::strerror(error));
        return;
    }
    fd_ = fd;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
}

}  // namespace platform
