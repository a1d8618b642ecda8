// The text of tvx6502 --help: the command line and one line per option.
#include "asm/options.h"

namespace tvx {

// Hands back the whole help screen as a view of one string literal. The literal has static
// storage, so the view stays valid for the entire run and the caller has nothing to free. Nothing
// here is computed from the option settings, so a changed default, extension or CPU name has to be
// edited in this text as well.
std::string_view HelpText() {
    // Adjacent literals join with nothing between them, so each row must carry its own \n or it
    // runs into the next one. The view's length is counted up to the first NUL, so an embedded \0
    // would cut the text short. The parentheses closing an option's entry give its default: (-ne)
    // means error lines stay on the console unless -e is given, while -h, -r and -s depend on
    // whether the program is absolute or relocatable.
    return "Usage:\ttvx6502 [d:]filename[.ext] [options]\n"
           "\ttvx6502 --help | --version\n"
           "\n"
           "Assembles filename (default .asm) and the files it INCLUDEs (default .lib).\n"
           "Option letters may be in either case and share one word; n before a letter\n"
           "turns it off. A file option takes the rest of its word or the next word as\n"
           "its name; without one the name is the source's with the option's extension.\n"
           "\n"
           "  -[n]e [file]   error lines to the error file (.err), not the console  (-ne)\n"
           "  -[n]h [file]   Intel HEX file (.hex)            (-h for an absolute program)\n"
           "  -[n]p [file]   listing file (.prn)                                    (-np)\n"
           "  -[n]r [file]   REL object module (.rel)     (-r for a relocatable program)\n"
           "  -[n]s [file]   symbol file (.sym)               (-s for an absolute program)\n"
           "  -[n]x [file]   cross-reference file (.xrf)                            (-nx)\n"
           "  -[n]c          listing on the console                                 (-nc)\n"
           "  -[n]l          listing on the printer PRN                             (-nl)\n"
           "  -[n]w          warnings and the Reading lines of INCLUDE files         (-w)\n"
           "  -[n]q          quiet: no banner and no progress lines; error lines go to\n"
           "                 standard error unless -e takes them                    (-nq)\n"
           "  -i folder      look for INCLUDE files in this folder too, after the working\n"
           "                 folder and the including file's folder (repeatable, in order)\n"
           "  -[n]d [file]   make rule: the outputs depend on the source and every\n"
           "                 INCLUDE file read (.d)                                 (-nd)\n"
           "  -m name        CPU: 6502, 65C02, R65C02 or W65C02S; an opcode the CPU lacks\n"
           "                 is an error (.CPU name in the source changes it)  (-m W65C02S)\n"
           "  -[n]b [file]   binary image of the HEX file's bytes (.bin), gaps $FF; a\n"
           "                 name ending .prg gives a PRG (load address first)      (-nb)\n"
           "  --help         this text (as the only argument)\n"
           "  --version      the version (as the only argument)\n"
           "\n"
           "Exit status: 0 without errors, 255 after any error.\n";
}

}  // namespace tvx
