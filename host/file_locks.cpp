#include "host/file_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/devices.h"
#include "host/held_temporaries.h"

namespace host {
namespace {

// Whether a descriptor and a name (not followed through a link) meet in one file.
bool NamesSameFile(int fd, const std::string& path) {
    struct stat by_fd, by_name;
    if (::fstat(fd, &by_fd) != 0 || ::lstat(path.c_str(), &by_name) != 0) return false;
    return by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

// Takes the exclusive lock without waiting; false when another open file holds it.
bool TryLock(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Opens an existing regular file only to test its lock: never blocks, never
// follows a link. -1 when that cannot be done.
int OpenToTest(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// Whether an existing name is held by a run (Busy) or left over (Stale).
LockedFile::Outcome Probe(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return LockedFile::Outcome::Stale;
    // A run only ever holds a regular file it created; anything else was planted.
    if (!S_ISREG(st.st_mode)) return LockedFile::Outcome::Stale;
    int fd = OpenToTest(path);
    if (fd < 0) return LockedFile::Outcome::Failed;
    bool free = TryLock(fd);
    ::close(fd);
    return free ? LockedFile::Outcome::Stale : LockedFile::Outcome::Busy;
}

}  // namespace

LockedFile::Outcome LockedFile::Create(std::string_view name, std::unique_ptr<LockedFile>& held,
                                       int* error_number) {
    held.reset();
    if (error_number) *error_number = 0;
    if (DeviceOf(name) != Device::None) {
        if (error_number) *error_number = EINVAL;
        return Outcome::Failed;
    }
    std::string path = HostPath(name);
    SignalsDeferred defer;  // the file is held from the moment it exists
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        int reason = errno;
        if (reason == EEXIST) {
            Outcome found = Probe(path);
            if (found == Outcome::Failed && error_number) *error_number = EEXIST;
            return found;
        }
        if (error_number) *error_number = reason;
        return Outcome::Failed;
    }
    // Another run testing the new file for staleness may take the lock first,
    // or remove the name before this one is locked: either way that run goes on.
    if (!TryLock(fd) || !NamesSameFile(fd, path)) {
        ::close(fd);
        return Outcome::Busy;
    }
    held.reset(new LockedFile(std::string(name), fd));
    held->for_signals_ = HeldTemporary(path, fd);
    return Outcome::Held;
}

LockedFile::Outcome LockedFile::RemoveStale(std::string_view name) {
    std::string path = HostPath(name);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Outcome::Held : Outcome::Failed;
    if (!S_ISREG(st.st_mode))
        return ::unlink(path.c_str()) == 0 ? Outcome::Held : Outcome::Failed;
    int fd = OpenToTest(path);
    if (fd < 0) return Outcome::Failed;
    // Held while the name is removed, so that no run can take it meanwhile.
    Outcome result = Outcome::Held;
    if (!TryLock(fd))
        result = Outcome::Busy;
    else if (!NamesSameFile(fd, path))
        result = Outcome::Busy;  // a run has put a new file there since
    else if (::unlink(path.c_str()) != 0)
        result = Outcome::Failed;
    ::close(fd);
    return result;
}

LockedFile::~LockedFile() { ::close(fd_); }

bool LockedFile::Write(const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0 && !failed_) {
        ssize_t done = ::write(fd_, p, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            error_number_ = errno;
            break;
        }
        p += done;
        n -= static_cast<size_t>(done);
    }
    return !failed_;
}

bool LockedFile::Sync() {
    if (!failed_ && ::fsync(fd_) != 0) {
        failed_ = true;
        error_number_ = errno;
    }
    return !failed_;
}

bool LockedFile::KeepModeAndGroupOf(std::string_view name) {
    std::string path = HostPath(name);
    struct stat old;
    if (::stat(path.c_str(), &old) != 0) return false;
    mode_t mode = old.st_mode & 0777;
    struct stat now;
    bool group_kept = ::fstat(fd_, &now) == 0 &&
                      (now.st_gid == old.st_gid || ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) == 0);
    // The group the file has instead never gets to write it.
    if (!group_kept) mode &= ~static_cast<mode_t>(S_IWGRP);
    return ::fchmod(fd_, mode) == 0;
}

bool LockedFile::RemoveName() {
    std::string path = HostPath(name_);
    bool removed = NamesSameFile(fd_, path) && ::unlink(path.c_str()) == 0;
    if (removed) for_signals_.Release();
    return removed;
}

FileLock::Outcome FileLock::Take(std::string_view name, std::unique_ptr<FileLock>& held) {
    // A file replaced under the name between the open and the lock is tried
    // again this often.
    constexpr int kAttempts = 3;
    held.reset();
    if (DeviceOf(name) != Device::None) return Outcome::Failed;
    std::string path = HostPath(name);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        struct stat by_name;
        if (::stat(path.c_str(), &by_name) != 0 || !S_ISREG(by_name.st_mode)) return Outcome::Failed;
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return Outcome::Failed;
        struct stat by_fd;
        if (::fstat(fd, &by_fd) != 0 || !S_ISREG(by_fd.st_mode)) {
            ::close(fd);
            return Outcome::Failed;
        }
        int rc;
        do rc = ::flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            bool busy = errno == EWOULDBLOCK;
            ::close(fd);
            return busy ? Outcome::Busy : Outcome::Failed;
        }
        if (::stat(path.c_str(), &by_name) == 0 && by_name.st_dev == by_fd.st_dev &&
            by_name.st_ino == by_fd.st_ino) {
            held.reset(new FileLock(fd));
            return Outcome::Held;
        }
        ::close(fd);
    }
    return Outcome::Busy;
}

FileLock::~FileLock() { ::close(fd_); }

}  // namespace host
