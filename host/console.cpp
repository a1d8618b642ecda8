#include "host/console.h"

#include <unistd.h>

#include <cerrno>

#include "host/fault_hook.h"

namespace host {
namespace {

// Writes all bytes to a descriptor, retrying short writes; false when they could not be written.
bool WriteFd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

constexpr size_t kOutBuffer = 1 << 16;

}  // namespace

void AppendCrlf(std::string& dest, std::string_view text) {
    size_t from = 0;
    for (;;) {
        size_t nl = text.find('\n', from);
        if (nl == std::string_view::npos) {
            dest.append(text.substr(from));
            return;
        }
        dest.append(text.substr(from, nl - from));
        dest.append("\r\n");
        from = nl + 1;
    }
}

Console::~Console() { Flush(); }

// Buffers standard output; captured consoles keep everything. Once a write has
// failed, standard output takes nothing more.
void Console::EmitOut(std::string_view bytes) {
    if (out_failed_) return;
    if (fault_hook_) {
        if (int e = fault_hook_->BeforeWrite("CON", bytes.size()); e != 0) {
            FailOut(e);
            if (!capture_) out_.clear();
            return;
        }
    }
    out_.append(bytes);
    if (!capture_ && out_.size() >= kOutBuffer) Flush();
}

void Console::Out(std::string_view text) {
    std::string t;
    AppendCrlf(t, text);
    EmitOut(t);
}

void Console::OutRaw(std::string_view bytes) { EmitOut(bytes); }

// Standard error is unbuffered, so pending output goes first to keep the order.
void Console::Err(std::string_view text) {
    if (capture_) {
        AppendCrlf(err_, text);
        return;
    }
    Flush();
    std::string t;
    AppendCrlf(t, text);
    WriteFd(2, t);
}

void Console::ErrRaw(std::string_view bytes) {
    if (capture_) {
        err_.append(bytes);
        return;
    }
    Flush();
    WriteFd(2, bytes);
}

// Records the first failure of standard output and its reason.
void Console::FailOut(int error) {
    if (!out_failed_) out_error_ = error != 0 ? error : EIO;
    out_failed_ = true;
}

bool Console::Flush() {
    if (capture_ || out_.empty()) return !out_failed_;
    if (!WriteFd(1, out_)) FailOut(errno);
    out_.clear();
    return !out_failed_;
}

}  // namespace host
