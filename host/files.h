// Byte-stream files opened by kit file names, devices included.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/console.h"
#include "host/held_temporaries.h"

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
// Whether a kit name is a regular file on disk now: a device, a pipe or a
// folder is not. Asking does not open the file, so it never waits.
bool IsRegularFile(std::string_view name);

class FaultHook;
class RunFiles;

// An open file. Inputs are read as they are. An output on disk is written under
// a temporary name beside its final one and takes that name only when Commit
// completes it; an output that is given up (Abandon, a failed write, the object
// destroyed before Commit, a fatal error unwinding) leaves the previous file
// untouched. Devices (the console, the printer, NUL, host devices and pipes) are
// written directly.
class File {
public:
    enum class Kind { Disk, Console, Null, Printer };

    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Reads up to n bytes; returns how many were read (0 at the end).
    size_t Read(void* buf, size_t n);
    // Writes n bytes; false on failure. The first failed write ends the output:
    // later writes are refused and Commit removes what was written.
    bool Write(const void* buf, size_t n);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Writes text with each '\n' as "\r\n".
    bool WriteText(std::string_view text);
    bool PutByte(uint8_t b) { return Write(&b, 1); }
    // Byte position; -1 when unknown.
    int64_t Tell();
    // The size of an open disk file in bytes (0 for the null device); -1 when unknown.
    int64_t Size();
    bool Seek(int64_t pos);
    // Flushes to the operating system and to the disk.
    bool Sync();
    // Completes an output: flushes and closes it, then puts its temporary in the
    // place of its final name. False when anything written was lost; no file is
    // left behind then. For an input it only closes. A second call returns what
    // the first found.
    bool Commit();
    // The same as Commit, for the callers that close inputs and outputs alike.
    bool Close() { return Commit(); }
    // Gives up an output: closes it and removes its temporary; a file under the
    // final name stays as it was. An input is closed.
    void Abandon();

    Kind kind() const { return kind_; }
    // Whether a read or write has failed since the file was opened.
    bool failed() const { return failed_; }
    // The host's reason for the first failure ("No space left on device"); empty when none.
    const std::string& error() const { return error_; }
    // Identity of an open disk file.
    FileIdentity identity() const;

private:
    friend std::unique_ptr<File> OpenRead(std::string_view);
    friend std::unique_ptr<File> OpenRegularFile(std::string_view);
    friend std::unique_ptr<File> CreateFile(Console&, std::string_view, RunFiles*, std::string*);
    friend std::unique_ptr<File> CreateExclusive(Console&, std::string_view, std::string*);
    static std::unique_ptr<File> make(Kind kind, std::FILE* fp, Console* console);
    // An output on an open stream or descriptor; `temp` is removed when it is given
    // up and renamed to `final_path` (when not empty) by Commit.
    static std::unique_ptr<File> Output(std::FILE* fp, Kind kind, std::string_view name, Console& console);
    static std::unique_ptr<File> Output(int fd, Kind kind, std::string_view name, Console& console,
                                        const std::string& temp, const std::string& final_path,
                                        std::string* reason);
    File(Kind kind, std::FILE* fp, Console* console) : kind_(kind), fp_(fp), console_(console) {}
    void Fail(int error);
    bool Finish();

    Kind kind_;
    std::FILE* fp_;
    Console* console_;
    bool failed_ = false;
    bool done_ = false;  // committed, abandoned or closed
    std::string error_;
    // Outputs only: the name as given (for the fault hook), the temporary being
    // written and the host path it becomes (empty: it keeps its own name).
    bool output_ = false;
    std::string name_;
    std::string temp_path_, final_path_;
    HeldTemporary held_;  // the temporary, for a signal to remove
    FaultHook* hook_ = nullptr;
};

// Opens a file for reading; nullptr when it cannot be opened. NUL reads as
// empty; the console and the printer cannot be read.
std::unique_ptr<File> OpenRead(std::string_view name);
// The same for an input that must end: anything but a regular file (a device
// such as /dev/zero, a FIFO, a folder, also through a link) is refused, with
// errno EINVAL. The open never waits (a FIFO without a writer), since the file
// is opened without blocking and looked at before it is read. NUL stays NUL.
std::unique_ptr<File> OpenRegularFile(std::string_view name);

// Creates an output (see File); nullptr on failure, with the host's reason in
// `reason` when given. CON writes to the console, NUL discards, the printer pipes
// to lpr when the host has it; a name that is a host device or pipe is written
// directly. When `run_files` is given, a name that meets a file the run reads or
// another of its outputs is refused, so that no output replaces one of them.
std::unique_ptr<File> CreateFile(Console& console, std::string_view name, RunFiles* run_files = nullptr,
                                 std::string* reason = nullptr);
// The same, refusing only the given inputs.
std::unique_ptr<File> CreateFile(Console& console, std::string_view name,
                                 const std::vector<FileIdentity>* inputs);

// Creates a file under exactly this name, exclusively and never through a link:
// it fails (EEXIST) when anything, a link included, already has the name. Commit
// closes it and keeps it under its name; Abandon and a destroyed File remove it.
std::unique_ptr<File> CreateExclusive(Console& console, std::string_view name,
                                      std::string* reason = nullptr);

// The host's text for an errno value ("No such file or directory").
std::string ErrorText(int error);

// Reads a whole file into bytes; false when it cannot be opened or read.
bool ReadWholeFile(std::string_view name, std::vector<uint8_t>& bytes);

// Deletes a file; false on failure.
bool RemoveFile(std::string_view name);
// Renames a file, replacing the target; false on failure.
bool RenameFile(std::string_view from, std::string_view to);

}  // namespace host
