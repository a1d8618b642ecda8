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
    void Out(std::string_view text);
    void Err(std::string_view text);
    // Bytes exactly as given (a listing sent to the console device).
    void OutRaw(std::string_view bytes);
    // Pushes buffered standard output to the host.
    void Flush();

    bool IsCaptured() const { return capture_; }
    const std::string& OutText() const { return out_; }
    const std::string& ErrText() const { return err_; }

private:
    void EmitOut(std::string_view bytes);
    bool capture_ = false;
    std::string out_;   // captured output, or pending bytes for the host
    std::string err_;   // captured error text
};

// Appends text to dest with each '\n' turned into "\r\n".
void AppendCrlf(std::string& dest, std::string_view text);

}  // namespace host
