#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "host/devices.h"
#include "host/fault_hook.h"
#include "host/held_temporaries.h"
#include "host/run_files.h"

namespace host {

FileIdentity IdentityOf(std::string_view name) {
    FileIdentity id;
    if (DeviceOf(name) != Device::None) return id;
    struct stat st;
    std::string path = HostPath(name);
    if (::stat(path.c_str(), &st) != 0) return id;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.valid = true;
    return id;
}

bool IsRegularFile(std::string_view name) {
    if (DeviceOf(name) != Device::None) return false;
    struct stat st;
    std::string path = HostPath(name);
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ErrorText(int error) { return std::generic_category().message(error); }

// An output that was never committed is given up, so that no partial file takes its name.
File::~File() {
    if (output_) Abandon();
    else Commit();
}

// Records the first failure and its reason.
void File::Fail(int error) {
    if (!failed_) error_ = ErrorText(error != 0 ? error : EIO);
    failed_ = true;
}

std::unique_ptr<File> File::make(Kind kind, std::FILE* fp, Console* console) {
    return std::unique_ptr<File>(new File(kind, fp, console));
}

size_t File::Read(void* buf, size_t n) {
    if (kind_ != Kind::Disk || !fp_) return 0;
    size_t got = std::fread(buf, 1, n, fp_);
    if (got < n && std::ferror(fp_)) failed_ = true;
    return got;
}

bool File::Write(const void* buf, size_t n) {
    if (failed_) return false;
    switch (kind_) {
    case Kind::Null:
        return true;
    case Kind::Console:
        // The console asks the fault hook itself and keeps its own failure.
        if (!console_) return false;
        console_->OutRaw(std::string_view(static_cast<const char*>(buf), n));
        if (console_->out_failed()) Fail(console_->out_error());
        return !failed_;
    case Kind::Disk:
    case Kind::Printer:
        if (!fp_) return false;
        if (hook_ && n != 0) {
            int e = hook_->BeforeWrite(name_, n);
            if (e != 0) {
                Fail(e);
                return false;
            }
        }
        if (n != 0 && std::fwrite(buf, 1, n, fp_) != n) Fail(errno);
        return !failed_;
    }
    return false;
}

bool File::WriteText(std::string_view text) {
    std::string t;
    AppendCrlf(t, text);
    return Write(t);
}

int64_t File::Tell() {
    if (kind_ != Kind::Disk || !fp_) return -1;
    return static_cast<int64_t>(std::ftell(fp_));
}

int64_t File::Size() {
    if (kind_ == Kind::Null) return 0;
    struct stat st;
    if (kind_ != Kind::Disk || !fp_ || ::fstat(::fileno(fp_), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool File::Seek(int64_t pos) {
    if (kind_ != Kind::Disk || !fp_) return false;
    return std::fseek(fp_, static_cast<long>(pos), SEEK_SET) == 0;
}

bool File::Sync() {
    if (kind_ != Kind::Disk || !fp_) return !failed_;
    if (failed_) return false;
    if (std::fflush(fp_) != 0) Fail(errno);
    else if (::fsync(::fileno(fp_)) != 0 && errno != EINVAL) Fail(errno);  // EINVAL: a device or pipe
    return !failed_;
}

// Flushes and closes the stream; false when anything written was lost.
bool File::Finish() {
    if (kind_ == Kind::Console && console_) {
        if (!console_->Flush()) Fail(console_->out_error());
    }
    if (fp_) {
        if (kind_ == Kind::Printer) {
            if (::pclose(fp_) != 0) Fail(EIO);
        } else if (std::fclose(fp_) != 0) {
            Fail(errno);
        }
        fp_ = nullptr;
    }
    return !failed_;
}

bool File::Commit() {
    if (done_) return !failed_;
    done_ = true;
    bool ok = Finish();
    if (!temp_path_.empty()) {
        if (ok && !final_path_.empty()) {
            int e = hook_ ? hook_->BeforeRename(temp_path_, name_) : 0;
            if (e == 0 && std::rename(temp_path_.c_str(), final_path_.c_str()) != 0) e = errno;
            if (e != 0) {
                Fail(e);
                ok = false;
            }
        }
        if (!ok) ::unlink(temp_path_.c_str());
        temp_path_.clear();
    }
    held_.Release();
    console_ = nullptr;  // closed: later writes to the console are refused
    return ok;
}

void File::Abandon() {
    if (done_) return;
    done_ = true;
    if (output_) failed_ = true;  // nothing of it was kept
    if (kind_ == Kind::Console && console_) console_->Flush();
    if (fp_) {
        if (kind_ == Kind::Printer) ::pclose(fp_);
        else std::fclose(fp_);
        fp_ = nullptr;
    }
    if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
    temp_path_.clear();
    held_.Release();
    console_ = nullptr;
}

FileIdentity File::identity() const {
    FileIdentity id;
    if (kind_ != Kind::Disk || !fp_) return id;
    struct stat st;
    if (::fstat(::fileno(fp_), &st) != 0) return id;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.valid = true;
    return id;
}

std::unique_ptr<File> OpenRead(std::string_view name) {
    switch (DeviceOf(name)) {
    case Device::Null:
        return File::make(File::Kind::Null, nullptr, nullptr);
    case Device::Console:
    case Device::Printer:
        return nullptr;
    case Device::None:
        break;
    }
    std::string path = HostPath(name);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return nullptr;
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return nullptr;
    return File::make(File::Kind::Disk, fp, nullptr);
}

std::unique_ptr<File> OpenRegularFile(std::string_view name) {
    if (DeviceOf(name) != Device::None) return OpenRead(name);
    std::string path = HostPath(name);
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    // Reads of a regular file never wait; the flag goes for the stream's sake.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* fp = ::fdopen(fd, "rb");
    if (!fp) {
        ::close(fd);
        return nullptr;
    }
    return File::make(File::Kind::Disk, fp, nullptr);
}

namespace {

// Opens a new file exclusively, never through a link, with the mode an ordinary
// create gives (the umask applies); -1 with errno on failure.
int OpenExclusive(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// Sets the reason when the caller wants it.
void SetReason(std::string* reason, std::string_view text) {
    if (reason) *reason = std::string(text);
}

// The temporary beside a final host path: "<name>.<pid>-<n>.tmp", or a short
// ".tvkit<pid>-<n>.tmp" in the same folder when the long one is too long.
std::string TemporaryPath(const std::string& path, unsigned n, bool short_form) {
    std::string tail = std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
    if (!short_form) return path + "." + tail;
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return folder + ".tvkit" + tail;
}

// Creates a fresh temporary beside `path`; -1 with errno on failure.
int CreateTemporary(const std::string& path, std::string& temp) {
    bool short_form = false;
    for (unsigned n = 0; n < 1000; ++n) {
        temp = TemporaryPath(path, n, short_form);
        int fd = OpenExclusive(temp);
        if (fd >= 0) return fd;
        if (errno == ENAMETOOLONG && !short_form) {
            short_form = true;
            continue;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::unique_ptr<File> File::Output(std::FILE* fp, Kind kind, std::string_view name, Console& console) {
    auto f = make(kind, fp, nullptr);
    f->output_ = true;
    f->name_ = std::string(name);
    f->hook_ = console.fault_hook();
    return f;
}

std::unique_ptr<File> File::Output(int fd, Kind kind, std::string_view name, Console& console,
                                   const std::string& temp, const std::string& final_path,
                                   std::string* reason) {
    std::FILE* fp = ::fdopen(fd, "wb");
    if (!fp) {
        SetReason(reason, ErrorText(errno));
        ::close(fd);
        if (!temp.empty()) ::unlink(temp.c_str());
        return nullptr;
    }
    auto f = Output(fp, kind, name, console);
    f->temp_path_ = temp;
    f->final_path_ = final_path;
    if (!temp.empty()) f->held_ = HeldTemporary(temp);
    return f;
}

std::unique_ptr<File> CreateFile(Console& console, std::string_view name, RunFiles* run_files,
                                 std::string* reason) {
    switch (DeviceOf(name)) {
    case Device::Null:
        return File::make(File::Kind::Null, nullptr, nullptr);
    case Device::Console:
        return File::make(File::Kind::Console, nullptr, &console);
    case Device::Printer: {
        if (!ProgramOnPath("lpr")) {
            SetReason(reason, "No printer on this host");
            return nullptr;
        }
        console.Flush();
        std::FILE* fp = ::popen("lpr", "w");
        if (!fp) {
            SetReason(reason, ErrorText(errno));
            return nullptr;
        }
        return File::Output(fp, File::Kind::Printer, name, console);
    }
    case Device::None:
        break;
    }
    std::string path = HostPath(name);
    struct stat st;
    bool direct = false, exists = false;
    if (::stat(path.c_str(), &st) == 0) {
        exists = true;
        if (S_ISDIR(st.st_mode)) {
            SetReason(reason, ErrorText(EISDIR));
            return nullptr;
        }
        // A host device or pipe is written as it is; a regular file is replaced
        // only where an ordinary create could write it.
        direct = !S_ISREG(st.st_mode);
        if (!direct && ::access(path.c_str(), W_OK) != 0) {
            SetReason(reason, ErrorText(errno));
            return nullptr;
        }
    } else if (errno != ENOENT) {
        SetReason(reason, ErrorText(errno));
        return nullptr;
    }
    if (run_files && !direct && run_files->Meets(name)) {
        SetReason(reason, RunFiles::kSameFile);
        return nullptr;
    }
    std::string temp;
    int fd;
    bool in_place = false;
    // A temporary is held from the moment it exists; a pipe may wait for its
    // reader, so signals stay free there.
    SignalsDeferred defer(!direct);
    if (direct) {
        console.Flush();  // opening a pipe can wait for its reader
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    } else {
        fd = CreateTemporary(path, temp);
        // A folder the user cannot write holds no temporary: a file in it that
        // the user can write is written in place, as before outputs were
        // atomic (never through a link there). From its first byte the old
        // contents are gone, and a failed or interrupted run leaves it cut.
        if (fd < 0 && (errno == EACCES || errno == EPERM) && exists) {
            temp.clear();
            in_place = true;
            fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        }
    }
    if (fd < 0) {
        SetReason(reason, ErrorText(errno));
        return nullptr;
    }
    auto f = File::Output(fd, File::Kind::Disk, name, console, temp,
                          direct || in_place ? std::string() : path, reason);
    if (f && run_files && !direct) run_files->AddOutput(name);
    return f;
}

std::unique_ptr<File> CreateFile(Console& console, std::string_view name,
                                 const std::vector<FileIdentity>* inputs) {
    if (!inputs) return CreateFile(console, name, static_cast<RunFiles*>(nullptr));
    RunFiles files;
    for (const FileIdentity& id : *inputs) files.AddInput(id);
    return CreateFile(console, name, &files);
}

std::unique_ptr<File> CreateExclusive(Console& console, std::string_view name, std::string* reason) {
    std::string path = HostPath(name);
    SignalsDeferred defer;  // held from the moment it exists
    int fd = OpenExclusive(path);
    if (fd < 0) {
        SetReason(reason, ErrorText(errno));
        return nullptr;
    }
    // Kept under its own name by Commit, removed when given up.
    return File::Output(fd, File::Kind::Disk, name, console, path, std::string(), reason);
}

bool ReadWholeFile(std::string_view name, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::unique_ptr<File> f = OpenRead(name);
    if (!f) return false;
    uint8_t buf[65536];
    for (;;) {
        size_t n = f->Read(buf, sizeof buf);
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    return !f->failed();
}

bool RemoveFile(std::string_view name) {
    std::string path = HostPath(name);
    return std::remove(path.c_str()) == 0;
}

bool RenameFile(std::string_view from, std::string_view to) {
    std::string a = HostPath(from), b = HostPath(to);
    return std::rename(a.c_str(), b.c_str()) == 0;
}

}  // namespace host
