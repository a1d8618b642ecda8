// The errors of a line and the error stream.
#include "asm/outputs/line_errors.h"

#include "asm/error_tables.h"
#include "asm/text_format.h"
#include "host/fatal.h"
#include "host/messages.h"

namespace tvx {
namespace {

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

void LineErrors::Record(unsigned number, std::string_view argument, size_t column) {
    unflushed_ = true;
    if (pending_count_ >= kMaxPendingErrors) return;
    PendingError& p = pending_[pending_count_++];
    if (pending_count_ == kMaxPendingErrors) {
        number = kErrTooManyOnLine;
        argument = {};
    }
    bool label_error = number == kErrRedefined || number == kErrPhase || number == kErrMissingLabel;
    p.column = label_error ? 0 : static_cast<uint16_t>(column);
    p.number = static_cast<uint16_t>(number);
    p.argument = argument;
}

// The caret line: the white space of the line up to the column, then "^".
std::string LineErrors::CaretLine(unsigned column) const {
    std::string s;
    for (unsigned i = 0; i < column; ++i) {
        char c = source_.At(i);
        s.push_back(IsWhite(c) ? c : ' ');
    }
    s.append("^\n");
    return s;
}

// The message line of an error: file, line number, number, text and argument.
std::string LineErrors::MessageLine(unsigned number, std::string_view argument) const {
    const host::NumberedMessage<ErrorNumber>* row = ErrorRow(number);
    return row ? NumberedLine("Error", number, row->text, row->argument, argument)
               : NumberedLine("Error", number, {}, host::ArgumentPlace::After, argument);
}

// The message line of a warning.
std::string LineErrors::WarningLine(unsigned number, std::string_view argument) const {
    const host::NumberedMessage<WarningNumber>* row = WarningRow(number);
    return row ? NumberedLine("Warning", number, row->text, row->argument, argument)
               : NumberedLine("Warning", number, {}, host::ArgumentPlace::After, argument);
}

// "file: Line n: <kind> number:  message", then " - argument" when there is one
// that the text does not take, and a newline.
std::string LineErrors::NumberedLine(std::string_view kind, unsigned number, std::string_view text,
                                     host::ArgumentPlace place, std::string_view argument) const {
    std::string message;
    if (place == host::ArgumentPlace::InText) {
        // An argument of two parts, a NUL between them, fills two places ("STZ zero page", "6502").
        const size_t split = argument.find('\0');
        message = split == std::string_view::npos
                      ? host::FillMessage(text, {argument})
                      : host::FillMessage(text, {argument.substr(0, split), argument.substr(split + 1)});
        argument = {};
    } else if (place == host::ArgumentPlace::Fixed) {
        message = host::FillMessage(text, {std::to_string(kMaxPendingErrors - 1)});  // the limit of errors
    } else {
        message = std::string(text);
    }
    if (message.empty()) message = "TVX6502 is totally confused...";
    std::string line = Concat({source_.FileName(), ": Line ", std::to_string(source_.LineNumber()), ": ", kind, " ",
                               std::to_string(number), ":  ", message});
    if (!argument.empty()) {
        line.append(" - ");
        line.append(argument);
    }
    line.push_back('\n');
    return line;
}

void LineErrors::Fatal(unsigned number, size_t column) const {
    std::string text = "\n";
    text.append(source_.Text());
    text.append(CaretLine(static_cast<unsigned>(column)));
    text.append(MessageLine(number, {}));
    console_.Err(text);
    throw host::FatalExit(255);
}

bool LineErrors::OpenStream(bool wanted, const std::string& name, bool quiet) {
    stream_tried_ = true;
    quiet_ = quiet;
    if (!wanted) return true;
    file_ = files_.OpenFile(name, true, false);
    return file_ != nullptr;
}

void LineErrors::WriteStream(char c) {
    std::string_view bytes = c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1);
    if (file_) {
        file_->Write(bytes);
    } else if (quiet_) {  // quiet: error lines on standard error, a line at a time
        quiet_line_.push_back(c);
        if (c == '\n') {
            console_.Err(quiet_line_);
            quiet_line_.clear();
        }
    } else {
        console_.OutRaw(bytes);
    }
}

void LineErrors::CloseStream(const std::string& name) {
    if (file_) files_.CloseFile(file_, name, false);
}

}  // namespace tvx
