// Byte-stream files opened by kit file names, devices included.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/console.h"

namespace host {

// Device and inode of a file, to tell whether two names meet in one file.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool valid = false;
    bool operator==(const FileIdentity& o) const {
        return valid && o.valid && device == o.device && inode == o.inode;
    }
};

// Identity of the file a kit name refers to now; invalid when it does not exist.
FileIdentity IdentityOf(std::string_view name);

class File {
public:
    enum class Kind { Disk, Console, Null, Printer };

    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Reads up to n bytes; returns how many were read (0 at the end).
    size_t Read(void* buf, size_t n);
    // Writes n bytes; false on failure (the failure sticks until close).
    bool Write(const void* buf, size_t n);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Writes text with each '\n' as "\r\n".
    bool WriteText(std::string_view text);
    bool PutByte(uint8_t b) { return Write(&b, 1); }
    // Byte position; -1 when unknown.
    int64_t Tell();
    bool Seek(int64_t pos);
    // Flushes to the operating system and to the disk.
    bool Sync();
    // Closes; false when anything written was lost. Safe to call twice.
    bool Close();

    Kind kind() const { return kind_; }
    // Whether a read or write has failed since the file was opened.
    bool failed() const { return failed_; }
    // Identity of an open disk file.
    FileIdentity identity() const;

private:
    friend std::unique_ptr<File> OpenRead(std::string_view);
    friend std::unique_ptr<File> CreateFile(Console&, std::string_view,
                                            const std::vector<FileIdentity>*);
    static std::unique_ptr<File> make(Kind kind, std::FILE* fp, Console* console);
    File(Kind kind, std::FILE* fp, Console* console) : kind_(kind), fp_(fp), console_(console) {}

    Kind kind_;
    std::FILE* fp_;
    Console* console_;
    bool failed_ = false;
};

// Opens a file for reading; nullptr when it cannot be opened. NUL reads as
// empty; the console and the printer cannot be read.
std::unique_ptr<File> OpenRead(std::string_view name);

// Creates a file for writing, replacing an existing one; nullptr on failure.
// CON writes to the console, NUL discards, the printer pipes to lpr when the
// host has it. When `inputs` is given, a name that meets one of those files
// is refused, so that an output never replaces an input of the same run.
std::unique_ptr<File> CreateFile(Console& console, std::string_view name,
                                 const std::vector<FileIdentity>* inputs = nullptr);

// Reads a whole file into bytes; false when it cannot be opened or read.
bool ReadWholeFile(std::string_view name, std::vector<uint8_t>& bytes);

// Deletes a file; false on failure.
bool RemoveFile(std::string_view name);
// Renames a file, replacing the target; false on failure.
bool RenameFile(std::string_view from, std::string_view to);

}  // namespace host
