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
void take_switch(Librarian& lib, int c) {
    int letter = (c > 0 && c < 256) ? std::tolower(c) : c;
    switch (letter) {
    case 'a':
        move_insertion_point_to_end(lib);
        lib.mode = CommandMode::Add;
        return;
    case 'd': lib.mode = CommandMode::Delete; return;
    case 'e': lib.mode = CommandMode::Extract; return;
    case 'i': lib.mode = CommandMode::Insert; return;
    case 'r': lib.mode = CommandMode::Replace; return;
    case 'f':
        open_command_file(lib);
        lib.mode = CommandMode::None;
        return;
    case 'm':
        list_modules(lib);
        lib.mode = CommandMode::None;
        return;
    default: {
        // The end of the input shows as nothing between the quotes.
        std::string shown;
        if (c != kEndOfInput && c != kEndOfCommandFile) shown.push_back(static_cast<char>(letter));
        report_error(lib, LibrarianError::UnknownSwitch, shown);
    }
    }
}

// Gives a file or module name to the current switch.
void take_name(Librarian& lib, const std::string& word) {
    switch (lib.mode) {
    case CommandMode::None: report_error(lib, LibrarianError::NoSwitch, word);
    case CommandMode::Add:
        load_rel_file(lib, file_name_with_extension(word, kRelExtension, false), false);
        return;
    case CommandMode::Delete: delete_module(lib, word); return;
    case CommandMode::Extract:
        if (word == kExtractAll)
            extract_all_modules(lib);
        else
            extract_named_module(lib, word);
        return;
    case CommandMode::Insert:
        find_module(lib, word);
        lib.mode = CommandMode::Add;  // the files that follow go before the module
        return;
    case CommandMode::Replace:
        delete_module(lib, word);
        lib.mode = CommandMode::Add;  // the files that follow take the module's place
        return;
    }
}

}  // namespace

// Reads switches and names until the arguments and all command files end.
void carry_out_commands(Librarian& lib) {
    for (;;) {
        int c = read_char(lib);
        if (c == kEndOfInput) return;
        if (is_white_space(c)) continue;
        if (c == '-')
            take_switch(lib, read_char(lib));
        else
            take_name(lib, collect_word(lib, c));
    }
}

}  // namespace tvr
