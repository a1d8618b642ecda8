// Error reporting: pending errors of the current line, their caret and
// message lines, the error stream and the fatal error.
#include <string>

#include "asm/assembler.h"
#include "host/fatal.h"
#include "host/messages.h"

namespace tvx {
namespace {

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// Records an error of the current line with its caret at the current token (second pass only).
void Assembler::ReportError(unsigned number, std::string_view argument) {
    if (!pass_two_) return;
    errors_unflushed_ = true;
    if (pending_count_ >= kMaxPendingErrors) return;
    PendingError& p = pending_[pending_count_++];
    if (pending_count_ == kMaxPendingErrors) {
        number = kErrTooManyOnLine;
        argument = {};
    }
    bool label_error = number == kErrRedefined || number == kErrPhase || number == kErrMissingLabel;
    p.column = label_error ? 0 : static_cast<uint16_t>(token_start_);
    p.number = static_cast<uint16_t>(number);
    p.argument = argument;
}

// Records an error whose caret points at the last character read.
void Assembler::ReportErrorAtScan(unsigned number, std::string_view argument) {
    token_start_ = source_.scan_pos > 0 ? source_.scan_pos - 1 : 0;
    ReportError(number, argument);
}

// Reports a descriptor's error and emits its filler bytes (or discards the statement's bytes).
void Assembler::ReportDescriptorError(Descriptor d) {
    const ErrorDescriptor& desc = DescriptorOf(d);
    ReportError(desc.number, desc.expectation);
    if (desc.filler < 0) {
        code_.clear();
        return;
    }
    for (int i = 0; i < desc.filler; ++i) EmitByte(0, 0, nullptr);
}

// The caret line: the white space of the line up to the column, then "^".
std::string Assembler::CaretLine(unsigned column) const {
    std::string s;
    for (unsigned i = 0; i < column; ++i) {
        char c = i < kLineBufferSize ? source_.line[i] : ' ';
        s.push_back(IsWhite(c) ? c : ' ');
    }
    s.append("^\n");
    return s;
}

// The message line of an error: file, line number, number, text and argument.
std::string Assembler::MessageLine(unsigned number, std::string_view argument) const {
    std::string_view text = ErrorMessage(number);
    std::string message;
    if (number == kErrMissingInserted || number == kErrOutsideMacro) {
        message = host::FillMessage(text, {argument});
        argument = {};
    } else if (number == kErrTooManyOnLine) {
        message = host::FillMessage(text, {"10"});
    } else {
        message = std::string(text);
    }
    if (message.empty()) message = "TVX6502 is totally confused...";
    std::string line = Concat({source_.FileName(), ": Line ", std::to_string(source_.LineNumber()), ": Error ",
                               std::to_string(number), ":  ", message});
    if (!argument.empty()) {
        line.append(" - ");
        line.append(argument);
    }
    line.push_back('\n');
    return line;
}

// Prints the pending errors of the line under it and counts them.
void Assembler::FlushLineErrors() {
    error_total_ += pending_count_;
    for (unsigned i = 0; i < pending_count_; ++i) {
        const PendingError& p = pending_[i];
        ListText("                ", true);
        ListText(CaretLine(p.column), true);
        ListText(MessageLine(p.number, p.argument), true);
    }
    pending_count_ = 0;
    errors_unflushed_ = false;
    ListChar('\n', true);
}

// Prints the fatal error on standard error and ends the run with status 255.
void Assembler::FatalError(unsigned number) {
    std::string text = "\n";
    for (size_t i = 0; i < kLineBufferSize && source_.line[i]; ++i) text.push_back(source_.line[i]);
    text.append(CaretLine(static_cast<unsigned>(token_start_)));
    text.append(MessageLine(number, {}));
    console_.Err(text);
    throw host::FatalExit(255);
}

// Opens the error file before the first error text, when -e asks for one.
void Assembler::PrepareErrorStream() {
    error_stream_tried_ = true;
    if (!opts_.e) return;
    error_file_ = files_.OpenFile(opts_.error_name, true, false);
    if (!error_file_) opts_.e = false;
}

// Writes one character of error text to the error file or the standard output.
void Assembler::WriteErrorStream(char c) {
    std::string_view bytes = c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1);
    if (error_file_) {
        error_file_->Write(bytes);
    } else if (opts_.q) {  // quiet: error lines on standard error, a line at a time
        quiet_error_line_.push_back(c);
        if (c == '\n') {
            console_.Err(quiet_error_line_);
            quiet_error_line_.clear();
        }
    } else {
        console_.OutRaw(bytes);
    }
}

}  // namespace tvx
