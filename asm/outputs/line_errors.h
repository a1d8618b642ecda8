// The errors of the current line, held until the line is listed, with their
// caret and message lines; the error stream they are copied to; the run's
// error count; and the fatal error.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "asm/file_access.h"
#include "asm/input/source_input.h"
#include "host/console.h"
#include "host/messages.h"

namespace tvx {

inline constexpr unsigned kMaxPendingErrors = 11;

struct PendingError {
    uint16_t column = 0;
    uint16_t number = 0;
    std::string_view argument;  // table text or a record name; empty: none
};

class LineErrors {
public:
    LineErrors(const SourceInput& source, FileAccess& files, host::Console& console)
        : source_(source), files_(files), console_(console) {}

    // Records an error of the current line with its caret at a column (label
    // errors point at the start of the line). The eleventh error of a line
    // becomes "too many errors" and later ones are dropped.
    void Record(unsigned number, std::string_view argument, size_t column);
    std::span<const PendingError> Pending() const { return {pending_.data(), pending_count_}; }
    bool AnyPending() const { return pending_count_ > 0; }
    // The pending errors count in the run's total from now on (when the line lists them).
    void CountPending() { total_ += pending_count_; }
    // The pending errors have been listed.
    void ClearPending() {
        pending_count_ = 0;
        unflushed_ = false;
    }
    uint64_t Total() const { return total_; }
    // Whether an error was recorded that no listed line has shown yet.
    bool Unflushed() const { return unflushed_; }

    // The caret line: the white space of the line up to the column, then "^".
    std::string CaretLine(unsigned column) const;
    // The message line of an error: file, line number, number, text and argument.
    std::string MessageLine(unsigned number, std::string_view argument) const;
    // The message line of a warning, in the same form with "Warning".
    std::string WarningLine(unsigned number, std::string_view argument) const;
    // Prints the fatal error with its line on standard error and ends the run with status 255.
    [[noreturn]] void Fatal(unsigned number, size_t column) const;

    // ---- the error stream: the error file of -e, else standard output (standard error under -q)
    bool StreamTried() const { return stream_tried_; }
    // Opens the error file before the first error text when it is wanted;
    // false when it was wanted and cannot be created.
    bool OpenStream(bool wanted, const std::string& name, bool quiet);
    void WriteStream(char c);
    void CloseStream(const std::string& name);

private:
    std::string NumberedLine(std::string_view kind, unsigned number, std::string_view text, host::ArgumentPlace place,
                             std::string_view argument) const;

    const SourceInput& source_;
    FileAccess& files_;
    host::Console& console_;
    std::array<PendingError, kMaxPendingErrors> pending_{};
    unsigned pending_count_ = 0;
    uint64_t total_ = 0;
    bool unflushed_ = false;
    std::unique_ptr<host::File> file_;
    bool stream_tried_ = false;
    bool quiet_ = false;
    std::string quiet_line_;  // -q: the error line being collected for standard error
};

}  // namespace tvx
