#include "host/links.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "host/devices.h"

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
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (!ok) ::unlink(path.c_str());
    return ok;
}

bool ReadRegularFile(std::string_view name, const std::function<void(const uint8_t*, size_t)>& take) {
    if (DeviceOf(name) != Device::None) return false;
    std::string path = HostPath(name);
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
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
