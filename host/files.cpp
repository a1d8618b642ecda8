#include "host/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "host/devices.h"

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

File::~File() { Close(); }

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
    switch (kind_) {
    case Kind::Null:
        return true;
    case Kind::Console:
        if (console_) console_->OutRaw(std::string_view(static_cast<const char*>(buf), n));
        return true;
    case Kind::Disk:
    case Kind::Printer:
        if (!fp_) return false;
        if (n != 0 && std::fwrite(buf, 1, n, fp_) != n) failed_ = true;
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

bool File::Seek(int64_t pos) {
    if (kind_ != Kind::Disk || !fp_) return false;
    return std::fseek(fp_, static_cast<long>(pos), SEEK_SET) == 0;
}

bool File::Sync() {
    if (kind_ != Kind::Disk || !fp_) return !failed_;
    if (std::fflush(fp_) != 0) failed_ = true;
    if (::fsync(::fileno(fp_)) != 0) failed_ = true;
    return !failed_;
}

bool File::Close() {
    bool ok = !failed_;
    if (fp_) {
        if (kind_ == Kind::Printer) {
            if (::pclose(fp_) != 0) ok = false;
        } else if (std::fclose(fp_) != 0) {
            ok = false;
        }
        fp_ = nullptr;
    }
    failed_ = false;
    return ok;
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

std::unique_ptr<File> CreateFile(Console& console, std::string_view name,
                                 const std::vector<FileIdentity>* inputs) {
    switch (DeviceOf(name)) {
    case Device::Null:
        return File::make(File::Kind::Null, nullptr, nullptr);
    case Device::Console:
        return File::make(File::Kind::Console, nullptr, &console);
    case Device::Printer: {
        if (!ProgramOnPath("lpr")) return nullptr;
        console.Flush();
        std::FILE* fp = ::popen("lpr", "w");
        if (!fp) return nullptr;
        return File::make(File::Kind::Printer, fp, nullptr);
    }
    case Device::None:
        break;
    }
    if (inputs) {
        FileIdentity id = IdentityOf(name);
        for (const FileIdentity& in : *inputs)
            if (id == in) return nullptr;
    }
    std::string path = HostPath(name);
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return nullptr;
    return File::make(File::Kind::Disk, fp, nullptr);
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
