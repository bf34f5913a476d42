// log_file.cpp - one log per running copy, kept apart by file locks.
#include "log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace desktop {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMainLog = "tidytot.log";
constexpr const char* kPreviousLog = "tidytot.previous.log";
constexpr const char* kCopyPrefix = "tidytot-";
constexpr const char* kCopySuffix = ".log";

// The file opened for writing and locked by this copy alone; -1 when it cannot
// be opened or another copy holds it.
int openLocked(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool isEmpty(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && status.st_size == 0;
}

bool isCopyLog(const std::string& name) {
    const std::string prefix = kCopyPrefix, suffix = kCopySuffix;
    return name.size() > prefix.size() + suffix.size() && name.rfind(prefix, 0) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Per-copy logs nobody holds any more; each is removed under its lock.
void removeLogsOfFinishedCopies(const fs::path& folder) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (!isCopyLog(entry.path().filename().string())) continue;
        const int fd = openLocked(entry.path());
        if (fd < 0) continue;  // its copy still runs
        fs::remove(entry.path(), ec);
        ::close(fd);
    }
}

LogFile fileFor(int fd, const fs::path& path) {
    LogFile log;
    log.path = path.string();
    if (fd >= 0) log.file = ::fdopen(fd, "a");
    if (!log.file && fd >= 0) ::close(fd);
    return log;
}

}  // namespace

LogFile openLogFile(const fs::path& folder, long processId) {
    const fs::path main = folder / kMainLog;
    int fd = openLocked(main);
    if (fd >= 0) {
        // No copy runs with it: the run before's lines move aside, under the lock.
        if (!isEmpty(fd)) {
            std::error_code ec;
            fs::rename(main, folder / kPreviousLog, ec);
            const int fresh = ec ? -1 : openLocked(main);
            ::close(fd);
            fd = fresh;
        }
        if (fd >= 0) {
            removeLogsOfFinishedCopies(folder);
            return fileFor(fd, main);
        }
    }
    // Another copy writes the main log: this one keeps to a file of its own.
    const fs::path own = folder / (kCopyPrefix + std::to_string(processId) + kCopySuffix);
    fd = openLocked(own);
    if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        fd = -1;
    }
    LogFile log = fileFor(fd, own);
    log.sharedFolder = true;
    return log;
}

}  // namespace desktop
