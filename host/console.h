// Standard output and standard error, with every newline written as CR LF.
#pragma once

#include <string>
#include <string_view>

namespace host {

class FaultHook;

class Console {
public:
    // A console on the process's standard output and standard error.
    Console() = default;
    // A console that keeps what is written in memory (tests, fuzzers).
    static Console captured() {
        Console c;
        c.capture_ = true;
        return c;
    }
    Console(Console&&) = default;
    Console& operator=(Console&&) = default;
    ~Console();

    // Text, with each '\n' written as "\r\n".
    void Out(std::string_view text);
    void Err(std::string_view text);
    // Bytes exactly as given (a listing sent to the console device).
    void OutRaw(std::string_view bytes);
    // Standard error bytes exactly as given (programs that write the host's line ends).
    void ErrRaw(std::string_view bytes);
    // Pushes buffered standard output to the host. True when everything sent to
    // standard output so far has reached it; false once a write has failed.
    bool Flush();

    // Whether a write to standard output has failed (a full disk, a reader that
    // went away, a descriptor that was closed when the program started):
    // everything sent to the console since is lost. A program that writes its
    // results to the console flushes and then asks this before its status.
    bool out_failed() const { return out_failed_; }
    // The host's reason for that failure (an errno value: ENOSPC, EPIPE, EBADF,
    // or the fault hook's); 0 while standard output is fine.
    int out_error() const { return out_error_; }
    // The test hook that every output of this run consults (none by default).
    FaultHook* fault_hook() const { return fault_hook_; }
    void set_fault_hook(FaultHook* hook) { fault_hook_ = hook; }

    bool IsCaptured() const { return capture_; }
    const std::string& OutText() const { return out_; }
    const std::string& ErrText() const { return err_; }

private:
    void EmitOut(std::string_view bytes);
    void FailOut(int error);
    bool capture_ = false;
    bool out_failed_ = false;
    int out_error_ = 0;
    FaultHook* fault_hook_ = nullptr;
    std::string out_;   // captured output, or pending bytes for the host
    std::string err_;   // captured error text
};

// Appends text to dest with each '\n' turned into "\r\n".
void AppendCrlf(std::string& dest, std::string_view text);

}  // namespace host
