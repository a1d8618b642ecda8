#include "host/console.h"

#include <unistd.h>

#include <cerrno>

namespace host {
namespace {

// Writes all bytes to a descriptor, retrying short writes.
void write_fd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

constexpr size_t kOutBuffer = 1 << 16;

}  // namespace

void append_crlf(std::string& dest, std::string_view text) {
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

Console::~Console() { flush(); }

// Buffers standard output; captured consoles keep everything.
void Console::emit_out(std::string_view bytes) {
    out_.append(bytes);
    if (!capture_ && out_.size() >= kOutBuffer) flush();
}

void Console::out(std::string_view text) {
    std::string t;
    append_crlf(t, text);
    emit_out(t);
}

void Console::out_raw(std::string_view bytes) { emit_out(bytes); }

// Standard error is unbuffered, so pending output goes first to keep the order.
void Console::err(std::string_view text) {
    if (capture_) {
        append_crlf(err_, text);
        return;
    }
    flush();
    std::string t;
    append_crlf(t, text);
    write_fd(2, t);
}

void Console::flush() {
    if (capture_ || out_.empty()) return;
    write_fd(1, out_);
    out_.clear();
}

}  // namespace host
