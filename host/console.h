// Standard output and standard error, with every newline written as CR LF.
#pragma once

#include <string>
#include <string_view>

namespace host {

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
    void out(std::string_view text);
    void err(std::string_view text);
    // Bytes exactly as given (a listing sent to the console device).
    void out_raw(std::string_view bytes);
    // Pushes buffered standard output to the host.
    void flush();

    bool is_captured() const { return capture_; }
    const std::string& out_text() const { return out_; }
    const std::string& err_text() const { return err_; }

private:
    void emit_out(std::string_view bytes);
    bool capture_ = false;
    std::string out_;   // captured output, or pending bytes for the host
    std::string err_;   // captured error text
};

// Appends text to dest with each '\n' turned into "\r\n".
void append_crlf(std::string& dest, std::string_view text);

}  // namespace host
