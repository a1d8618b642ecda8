#include "host/links.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "host/devices.h"
#include "host/held_temporaries.h"

namespace host {
namespace {

// Writes all bytes to a descriptor, retrying short and interrupted writes.
bool WriteAll(int fd, const uint8_t* data, size_t n) {
    while (n > 0) {
        ssize_t done = ::write(fd, data, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

// Opens a regular file under exactly this name for reading (never through a
// link, never waiting on a pipe or device), with its size; -1 when it is no
// such file or cannot be opened.
int OpenRegularNoFollow(std::string_view name, off_t& size) {
    if (DeviceOf(name) != Device::None) return -1;
    std::string path = HostPath(name);
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = st.st_size;
    return fd;
}

}  // namespace

EntryStatus StatusOf(std::string_view name, bool follow_links) {
    EntryStatus status;
    if (DeviceOf(name) != Device::None) return status;
    std::string path = HostPath(name);
    struct stat st;
    int rc = follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) return status;
    if (S_ISREG(st.st_mode))
        status.kind = EntryKind::Regular;
    else if (S_ISDIR(st.st_mode))
        status.kind = EntryKind::Directory;
    else if (S_ISLNK(st.st_mode))
        status.kind = EntryKind::SymbolicLink;
    else
        status.kind = EntryKind::Other;
    status.size = static_cast<uint64_t>(st.st_size);
    status.identity.device = static_cast<uint64_t>(st.st_dev);
    status.identity.inode = static_cast<uint64_t>(st.st_ino);
    status.identity.valid = true;
    return status;
}

std::string FollowLinks(std::string_view name) {
    // As many links as the host itself follows in one name.
    constexpr int kMaxLinks = 40;
    if (DeviceOf(name) != Device::None) return std::string(name);
    std::string path = HostPath(name);
    struct stat st, at_end;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::string(name);
    // A link to a pipe or a device stays as it is, and so does one the host
    // follows to a file of its own making (/dev/stdin, /proc/self/fd/...).
    bool reaches_a_file = ::stat(path.c_str(), &at_end) == 0;
    if (reaches_a_file && !S_ISREG(at_end.st_mode)) return std::string(name);
    if (!reaches_a_file && errno != ENOENT) return std::string(name);
    for (int links = 0; links < kMaxLinks; ++links) {
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            if (path.find('/') == std::string::npos) path = "./" + path;
            struct stat found;
            bool same = ::stat(path.c_str(), &found) == 0
                            ? reaches_a_file && found.st_dev == at_end.st_dev && found.st_ino == at_end.st_ino
                            : !reaches_a_file && errno == ENOENT;
            return same ? path : std::string(name);
        }
        std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size()) return std::string(name);
        target.resize(static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        if (target.empty() || target[0] == '/' || slash == std::string::npos)
            path = target;
        else
            path = path.substr(0, slash + 1) + target;
    }
    return std::string(name);
}

bool MayWrite(std::string_view name) {
    std::string path = HostPath(name);
    return ::access(path.c_str(), W_OK) == 0;
}

bool FirstAndLastByte(std::string_view name, uint8_t& first, uint8_t& last) {
    off_t size = 0;
    int fd = OpenRegularNoFollow(name, size);
    if (fd < 0) return false;
    bool ok = size > 0 && ::pread(fd, &first, 1, 0) == 1 && ::pread(fd, &last, 1, size - 1) == 1;
    ::close(fd);
    return ok;
}

bool ForEachNameStartingWith(std::string_view folder, std::string_view prefix,
                             const std::function<void(std::string_view)>& found) {
    std::string path = folder.empty() ? std::string(".") : std::string(folder);
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
    while (const struct dirent* entry = ::readdir(dir)) {
        std::string_view entry_name(entry->d_name);
        if (entry_name.substr(0, prefix.size()) == prefix) found(entry_name);
    }
    ::closedir(dir);
    return true;
}

bool LinkFile(std::string_view from, std::string_view to) {
    std::string a = HostPath(from), b = HostPath(to);
    // Flags 0: a symbolic link gets the second name itself.
    return ::linkat(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), 0) == 0;
}

bool RenameToFreeName(std::string_view from, std::string_view to) {
    std::string a = HostPath(from), b = HostPath(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A filesystem without the flag: a second name refuses a taken one just the same.
    if (::link(a.c_str(), b.c_str()) == 0) {
        ::unlink(a.c_str());  // a name left behind is removed with the run's hold
        return true;
    }
    if (errno == EEXIST) return false;
    // Nor hard links: the plain rename, after a last look.
    struct stat st;
    if (::lstat(b.c_str(), &st) == 0) return false;
    return ::rename(a.c_str(), b.c_str()) == 0;
}

bool UnlinkName(std::string_view name) {
    std::string path = HostPath(name);
    return ::unlink(path.c_str()) == 0;
}

bool WriteNewFile(std::string_view name, std::span<const uint8_t> bytes) {
    std::string path = HostPath(name);
    int fd;
    HeldTemporary held;  // a signal before the last byte leaves no part of it
    {
        SignalsDeferred defer;
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        held = HeldTemporary(path, fd);
    }
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    if (!ok) ::unlink(path.c_str());
    held.Release();  // while the descriptor still tells the file
    if (::close(fd) != 0 && ok) {
        ::unlink(path.c_str());
        ok = false;
    }
    return ok;
}

bool ReadRegularFile(std::string_view name, const std::function<void(const uint8_t*, size_t)>& take) {
    off_t size = 0;
    int fd = OpenRegularNoFollow(name, size);
    if (fd < 0) return false;
    bool ok = true;
    uint8_t buf[65536];
    while (ok) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        take(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

bool SyncFolderOf(std::string_view name) {
    std::string path = HostPath(name);
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace host
