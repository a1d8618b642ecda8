/*
 * Defines the fixed texts that the header declares, as views of string literals, which stay valid
 * for the whole run. The include matters: a const object at namespace scope is local to its file
 * unless an extern declaration comes first, so without the header other files could not link to
 * these.
 */
#include "tvdump/usage.h"

namespace tvdump {

// The adjacent literals join into one string, so each line must bring its own \n. Options,
// defaults and exit statuses are plain text here; a change to any of them has to be repeated by
// hand.
const std::string_view kHelpText =
    "Usage: tvdump [--items [--hex] | --summary] [--json] file...\n"
    "       tvdump --labels[=vice|plain|sym] [--constants] [prog.map] file.xrf...\n"
    "              [file.sym...]\n"
    "\n"
    "Shows what REL modules and libraries hold (default extension .rel).\n"
    "\n"
    "  (no option)      each module: offset, length, sizes, COMMON blocks, publics,\n"
    "                   externals with their chains, library requests, start address\n"
    "  --items          every link item in order, with its bit offset\n"
    "  --hex            with --items: the bytes that hold each item\n"
    "  --summary        one line per module with its publics\n"
    "  --json           the same content as JSON\n"
    "  --labels[=FMT]   a label file for debuggers, from the linker's map and the\n"
    "                   assembler's cross-reference (.xrf) and symbol (.sym) files:\n"
    "                   vice (al C:0222 .LOOP, the default), plain (LOOP = $0222)\n"
    "                   or sym (the kit's .sym layout)\n"
    "  --constants      with --labels=vice: the constants (EQU, =) of relocatable\n"
    "                   modules too\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "\n"
    "Exit status: 0 when all went well, 1 when an input is malformed or cannot be\n"
    "read or standard output cannot be written, 2 when the command line is wrong.\n";

const std::string_view kVersionText = "tvdump 1.0 (tvkit)\n";

const std::string_view kTryHelp = "Try 'tvdump --help' for more information.\n";

}  // namespace tvdump
