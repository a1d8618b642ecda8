#include "librarian/arguments.h"

#include "host/links.h"
#include "librarian/errors.h"
#include "librarian/file_names.h"
#include "librarian/module_list.h"

namespace tvr {

// Joins the command arguments into the argument stream.
void SetArgumentStream(CommandInput& input, const std::vector<std::string>& args) {
    input.arguments.clear();
    input.pos = 0;
    for (size_t i = 1; i < args.size(); ++i) {
        if (i > 1) input.arguments.push_back(' ');
        input.arguments += args[i];
    }
}

// Takes a character from the top command file, popping it at its end.
int ReadChar(Librarian& lib) {
    CommandInput& in = lib.input;
    if (!in.nested_command_files.empty()) {
        CommandFile& top = in.nested_command_files.back();
        if (top.pos < top.text.size()) {
            unsigned char c = static_cast<unsigned char>(top.text[top.pos++]);
            // A zero byte in a command file separates words; it never ends the input.
            return c == 0 ? ' ' : c;
        }
        in.nested_command_files.pop_back();
        return kEndOfCommandFile;
    }
    if (in.pos < in.arguments.size()) return static_cast<unsigned char>(in.arguments[in.pos++]);
    return kEndOfInput;
}

// Puts the last character back into the source it came from.
void UnreadChar(Librarian& lib) {
    CommandInput& in = lib.input;
    if (!in.nested_command_files.empty()) {
        CommandFile& top = in.nested_command_files.back();
        if (top.pos > 0) --top.pos;
    } else if (in.pos > 0) {
        --in.pos;
    }
}

// Blank, tab, CR, LF, VT, FF and the end of a command file separate words.
bool IsWhiteSpace(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' ||
           c == kEndOfCommandFile;
}

// Reads word characters up to white space or the end, dropping double quotes.
std::string CollectWord(Librarian& lib, int first) {
    std::string word;
    for (int c = first; c != kEndOfInput && !IsWhiteSpace(c); c = ReadChar(lib)) {
        if (c == '"') continue;
        if (word.size() < kMaxWordLength) word.push_back(static_cast<char>(c));
    }
    return word;
}

// Skips white space and reads one word unless a switch or the end comes first.
std::string ReadWord(Librarian& lib) {
    int c = ReadChar(lib);
    while (IsWhiteSpace(c)) c = ReadChar(lib);
    if (c == kEndOfInput) return {};
    if (c == '-') {
        UnreadChar(lib);
        return {};
    }
    return CollectWord(lib, c);
}

// Reads the name after -f and makes that command file the innermost source.
// A file reached again through the files that led to it would lead back to
// itself without end (even when each -f is the last word of its file), so it
// cannot be opened again.
void OpenCommandFile(Librarian& lib) {
    // The files that lead here, taken while the one holding the -f is still open.
    IdentityList chain{host::BudgetAllocator<host::FileIdentity>(lib.heap)};
    if (!lib.input.nested_command_files.empty()) chain = lib.input.nested_command_files.back().chain;
    std::string name =
        FileNameWithExtension(ReadWord(lib), kCommandFileExtension, host::ExtensionRule::KeepTyped);

    std::unique_ptr<host::File> file = host::OpenRead(name);
    if (!file) ReportError(lib, LibrarianError::CannotOpen, name);
    host::FileIdentity identity = file->identity();
    for (const host::FileIdentity& id : chain)
        if (id == identity) ReportError(lib, LibrarianError::CannotOpen, name);
    RecordInput(lib, identity);

    chain.push_back(identity);
    CommandFile frame{std::move(chain), BudgetText(host::BudgetAllocator<char>(lib.heap)), 0};
    host::EntryStatus status = host::StatusOf(name, true);
    if (status.kind == host::EntryKind::Regular && status.size < SIZE_MAX / 2)
        frame.text.reserve(static_cast<size_t>(status.size));
    char buf[4096];
    for (;;) {
        size_t n = file->Read(buf, sizeof buf);
        if (n == 0) break;
        frame.text.append(buf, n);
    }
    if (file->failed()) ReportError(lib, LibrarianError::CannotOpen, name);
    file->Close();
    lib.input.nested_command_files.push_back(std::move(frame));
}

}  // namespace tvr
