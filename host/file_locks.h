// A file created exclusively and held under an exclusive advisory lock: the
// mark of a run at work on a name, and a file that run may write.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/files.h"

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

    // Removes the name when it still names this file; false otherwise.
    bool RemoveName();
    const std::string& name() const { return name_; }

private:
    LockedFile(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}

    std::string name_;
    int fd_;
    bool failed_ = false;
    int error_number_ = 0;
};

}  // namespace host
