#include "host/held_temporaries.h"

#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace host {
namespace {

// A fixed table, so that the handler neither allocates nor follows pointers
// that the run may be changing. A run holds a handful of temporaries at once
// (the assembler's seven outputs at the most).
constexpr int kPlaces = 64;

struct Place {
    std::atomic<bool> used{false};  // set last when holding, cleared first when letting go
    int fd = -1;
    char path[PATH_MAX] = {};
};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads the flags");

Place places[kPlaces];
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Whether an open descriptor and a name meet in one file (both async-signal-safe).
bool StillNames(int fd, const char* path) {
    struct stat by_fd, by_name;
    if (::fstat(fd, &by_fd) != 0 || ::lstat(path, &by_name) != 0) return false;
    return by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

// Removes every held temporary, then ends the process by the signal that came.
extern "C" void RemoveAndEnd(int sig) {
    int saved = errno;
    for (Place& p : places) {
        if (!p.used.load(std::memory_order_acquire)) continue;
        if (p.fd < 0 || StillNames(p.fd, p.path)) ::unlink(p.path);
    }
    ::signal(sig, SIG_DFL);
    errno = saved;
    // Delivered when the handler returns, as the signal is blocked until then.
    ::raise(sig);
}

sigset_t CleanupSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kSignals) sigaddset(&set, sig);
    return set;
}

}  // namespace

HeldTemporary::HeldTemporary(const std::string& path, int fd) {
    if (path.empty() || path.size() >= PATH_MAX) return;
    for (int i = 0; i < kPlaces; ++i) {
        Place& p = places[i];
        if (p.used.load(std::memory_order_relaxed)) continue;
        std::memcpy(p.path, path.c_str(), path.size() + 1);
        p.fd = fd;
        p.used.store(true, std::memory_order_release);
        slot_ = i;
        return;
    }
}

HeldTemporary& HeldTemporary::operator=(HeldTemporary&& other) noexcept {
    if (this != &other) {
        Release();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

void HeldTemporary::Release() {
    if (slot_ < 0) return;
    places[slot_].used.store(false, std::memory_order_release);
    slot_ = -1;
}

SignalsDeferred::SignalsDeferred(bool on) : on_(on) {
    if (!on_) return;
    sigset_t set = CleanupSignals();
    ::sigprocmask(SIG_BLOCK, &set, &before_);
}

// Puts back the mask it found, so that an inner one leaves the outer's hold.
SignalsDeferred::~SignalsDeferred() {
    if (!on_) return;
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

void InstallTemporaryCleanup() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RemoveAndEnd;
    action.sa_mask = CleanupSignals();  // one cleanup at a time
    for (int sig : kSignals) {
        struct sigaction before;
        if (::sigaction(sig, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
}

size_t HeldTemporaryCount() {
    size_t n = 0;
    for (const Place& p : places)
        if (p.used.load(std::memory_order_relaxed)) ++n;
    return n;
}

}  // namespace host
