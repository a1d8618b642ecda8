#include "librarian/commands.h"

#include <cctype>
#include <string>

#include "librarian/arguments.h"
#include "librarian/errors.h"
#include "librarian/file_names.h"
#include "librarian/module_list.h"
#include "librarian/rebuild.h"

namespace tvr {
namespace {

constexpr std::string_view kExtractAll = "*";

// Acts on the switch letter that follows a "-".
void TakeSwitch(Librarian& lib, int c) {
    int letter = (c > 0 && c < 256) ? std::tolower(c) : c;
    switch (letter) {
    case 'a':
        MoveInsertionPointToEnd(lib);
        lib.mode = CommandMode::Add;
        return;
    case 'd': lib.mode = CommandMode::Delete; return;
    case 'e': lib.mode = CommandMode::Extract; return;
    case 'i': lib.mode = CommandMode::Insert; return;
    case 'r': lib.mode = CommandMode::Replace; return;
    case 'f':
        OpenCommandFile(lib);
        lib.mode = CommandMode::None;
        return;
    case 'm':
        ListModules(lib);
        lib.mode = CommandMode::None;
        return;
    case 'q': lib.quiet = true; return;  // the current switch goes on
    default: {
        // The end of the input shows as nothing between the quotes.
        std::string shown;
        if (c != kEndOfInput && c != kEndOfCommandFile) shown.push_back(static_cast<char>(letter));
        ReportError(lib, LibrarianError::UnknownSwitch, shown);
    }
    }
}

// Gives a file or module name to the current switch.
void TakeName(Librarian& lib, const std::string& word) {
    switch (lib.mode) {
    case CommandMode::None: ReportError(lib, LibrarianError::NoSwitch, word);
    case CommandMode::Add:
        LoadRelFile(lib, FileNameWithExtension(word, kRelExtension, host::ExtensionRule::KeepTyped),
                    false);
        return;
    case CommandMode::Delete: DeleteModule(lib, word); return;
    case CommandMode::Extract:
        if (word == kExtractAll)
            ExtractAllModules(lib);
        else
            ExtractNamedModule(lib, word);
        return;
    case CommandMode::Insert:
        FindModule(lib, word);
        lib.mode = CommandMode::Add;  // the files that follow go before the module
        return;
    case CommandMode::Replace:
        DeleteModule(lib, word);
        lib.mode = CommandMode::Add;  // the files that follow take the module's place
        return;
    }
}

}  // namespace

// Reads switches and names until the arguments and all command files end.
void CarryOutCommands(Librarian& lib) {
    for (;;) {
        int c = ReadChar(lib);
        if (c == kEndOfInput) return;
        if (IsWhiteSpace(c)) continue;
        if (c == '-')
            TakeSwitch(lib, ReadChar(lib));
        else
            TakeName(lib, CollectWord(lib, c));
    }
}

}  // namespace tvr
