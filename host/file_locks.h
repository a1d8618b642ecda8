// A file created exclusively and held under an exclusive advisory lock: the
// mark of a run at work on a name, and a file that run may write.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/files.h"
#include "host/held_temporaries.h"

namespace host {

class LockedFile {
public:
    enum class Outcome {
        Held,    // created and locked by this run
        Busy,    // the name exists and another run holds its lock
        Stale,   // the name exists and nobody holds it: left by a run that ended
        Failed,  // the file cannot be created (error_number tells why)
    };

    // Creates an empty file under the name, exclusively and never through a
    // link, and locks it. A name that already exists is Busy or Stale and is
    // left as it is.
    static Outcome Create(std::string_view name, std::unique_ptr<LockedFile>& held,
                          int* error_number = nullptr);
    // Removes what a Stale outcome found: a link or other entry under the
    // name, or a file that nobody holds. Busy when a run holds it by now,
    // Failed when it cannot be removed; Held when the name is free.
    static Outcome RemoveStale(std::string_view name);

    // While it is held, SIGINT, SIGTERM and SIGHUP remove the name (as long as
    // it names this file: host/held_temporaries.h).
    // Closes the file; the lock goes with it, the name stays.
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Appends bytes; false on failure, which sticks.
    bool Write(const void* data, size_t n);
    // Flushes what was written to the disk; false on failure.
    bool Sync();
    bool failed() const { return failed_; }
    // The host's reason for the first failure (errno), 0 when none.
    int error_number() const { return error_number_; }

    // Gives the file the permission bits of an existing file (not its set-id
    // bits), and that file's group where the host allows it; where the group
    // cannot be kept, the group loses the right to write. False when the file
    // cannot be looked at.
    bool KeepModeAndGroupOf(std::string_view name);

    // Removes the name when it still names this file; false otherwise.
    bool RemoveName();
    const std::string& name() const { return name_; }

private:
    LockedFile(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}

    std::string name_;
    int fd_;
    HeldTemporary for_signals_;
    bool failed_ = false;
    int error_number_ = 0;
};

// An exclusive advisory lock on an existing regular file itself, so that it
// belongs to the file whatever name the file was reached by (a link, a second
// name). Held until the object goes.
class FileLock {
public:
    enum class Outcome {
        Held,    // this run holds the file
        Busy,    // another run holds it
        Failed,  // no regular file to lock under the name, or the host cannot lock it
    };

    // Locks the file a name leads to, without waiting; the name must still lead
    // to the file once it is locked (a file put in its place meanwhile is taken
    // instead).
    static Outcome Take(std::string_view name, std::unique_ptr<FileLock>& held);

    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace host
