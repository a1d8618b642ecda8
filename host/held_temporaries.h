// The temporaries a run holds, kept where a signal handler can find them: on
// SIGINT, SIGTERM or SIGHUP the run removes every one and ends by the same signal.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string>

namespace host {

// One temporary held for the signal handler. A program's outputs hold their
// temporaries by themselves (File, LockedFile, WriteNewFile); any other file a
// run creates and must not leave behind when a signal ends it is held here too.
class HeldTemporary {
public:
    HeldTemporary() = default;
    // Holds a host path until Release or destruction. With `fd` (an open
    // descriptor of the file) the handler removes the path only while it still
    // names that file, so that a name that has since passed to another run's
    // file is left alone. Holds nothing when every place is taken or the path
    // is too long for one (the file is then left behind by a signal as before).
    explicit HeldTemporary(const std::string& path, int fd = -1);
    ~HeldTemporary() { Release(); }
    HeldTemporary(HeldTemporary&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
    HeldTemporary& operator=(HeldTemporary&& other) noexcept;
    HeldTemporary(const HeldTemporary&) = delete;
    HeldTemporary& operator=(const HeldTemporary&) = delete;

    // Lets go: a signal no longer removes the file.
    void Release();
    bool held() const { return slot_ >= 0; }

private:
    int slot_ = -1;
};

// Holds SIGINT, SIGTERM and SIGHUP back while it lives (when `on`), so that
// creating a file and holding it is one step for a signal: the signal comes
// when the file is held, and removes it. Never used around a call that can
// wait (opening a pipe), which the held signals could then not end.
class SignalsDeferred {
public:
    explicit SignalsDeferred(bool on = true);
    ~SignalsDeferred();
    SignalsDeferred(const SignalsDeferred&) = delete;
    SignalsDeferred& operator=(const SignalsDeferred&) = delete;

private:
    bool on_;
    sigset_t before_;  // the signal mask it found
};

// Makes SIGINT, SIGTERM and SIGHUP remove the held temporaries and end the
// process by the same signal. A signal the process was started with ignored
// (nohup, a background job) stays ignored.
void InstallTemporaryCleanup();

// How many temporaries are held now (tests).
size_t HeldTemporaryCount();

}  // namespace host
