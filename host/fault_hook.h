// A test's hand inside the host layer: it makes chosen writes fail and holds an
// output at the moment before it is renamed into place, so that full disks, lost
// consoles and kills in the middle of a run can be reproduced in-process.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

class FaultHook {
public:
    virtual ~FaultHook() = default;
    // Before each write to an output (files, the printer and the console; `name`
    // is the output's name, "CON" for the console). Returns 0 to let the write
    // happen, or an errno value (ENOSPC, EIO) to make it fail.
    virtual int BeforeWrite(std::string_view name, size_t size) {
        (void)name;
        (void)size;
        return 0;
    }
    // When an output is complete and closed, before its temporary `temp` takes the
    // place of `name`. Returns 0 to go on, or an errno value to make the rename fail.
    virtual int BeforeRename(std::string_view temp, std::string_view name) {
        (void)temp;
        (void)name;
        return 0;
    }
};

// Fails the nth write (counting from 1) to the outputs called `name` (every
// output when empty) with `error`; later writes are left alone.
class FailNthWrite : public FaultHook {
public:
    FailNthWrite(std::string name, int nth, int error) : name_(std::move(name)), nth_(nth), error_(error) {}
    int BeforeWrite(std::string_view name, size_t) override {
        if (!name_.empty() && name != name_) return 0;
        return ++seen_ == nth_ ? error_ : 0;
    }
    int seen() const { return seen_; }

private:
    std::string name_;
    int nth_;
    int error_;
    int seen_ = 0;
};

}  // namespace host
