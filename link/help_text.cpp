// The text of tvk --help: the command line and one line per option.
#include "link/context.h"

namespace tvk {

// Gives the usage text as one constant that depends on no option, file or other state. The wording
// repeats by hand what the option parser and the file-name code do, and nothing checks the two
// against each other, so a new letter, extension or number form has to be entered here as well.
std::string_view HelpText() {
    // The adjacent literals join into one with static storage, so the returned view stays valid
    // for the whole run; its length is taken up to the first zero byte, so none may stand inside
    // the text. Options listed without [n] are those where the parser ignores the sense. In the -c
    // 12345 example ReadHex masks after each digit: 0x1234 becomes 0x12345, then 0x2345. Letters
    // sharing a word with an address can be taken as digits: -c200d sets the base 0x200D and never
    // reaches -d.
    return "Usage:\ttvk [option(s)] [d:]filename[.ext]...\n"
           "\ttvk --help | --version\n"
           "\n"
           "Links REL modules (default .rel) and the library modules they need into an\n"
           "Intel HEX file. Option letters may be in either case and share one word; n\n"
           "before a letter turns it off. Output names not given are derived from the\n"
           "first input file; addresses are hexadecimal (200, 0x200, $200 or 200h) and\n"
           "keep their low 16 bits (-c 12345 is 0x2345).\n"
           "\n"
           "  filename       REL file: every module is linked\n"
           "  -l file        library: modules linked when they define an undefined label\n"
           "  -i file        library searched again while the last search linked a module\n"
           "  -[n]h [file]   Intel HEX file (.hex)                                   (-h)\n"
           "  -[n]m [file]   map file (.map)                                        (-nm)\n"
           "  -[n]s [file]   symbol file (.sym)                                      (-s)\n"
           "  -[n]x [file]   cross-reference file (.xrf)                            (-nx)\n"
           "  -[n]a          write the ASEG contents                                 (-a)\n"
           "  -[n]c [hex]    write CSEG; the address is its base        (-c, after ASEG)\n"
           "  -[n]d [hex]    write DSEG; the address is its base        (-d, after CSEG)\n"
           "  -[n]o [hex]    write COMMON; the address is its base      (-o, after DSEG)\n"
           "  -[n]v [data][:bit]  extended-space mode with the DATA and BIT bases   (-nv)\n"
           "  -[n]y          honour the library-search requests of modules           (-y)\n"
           "  -[n]u          fold names to upper case                               (-nu)\n"
           "  -[n]q          quiet: no banner, no progress lines, no segment summary (-nq)\n"
           "  -[n]b [file]   binary image (.bin): the HEX bytes from the lowest address to\n"
           "                 the highest, gaps filled; a name ending .prg gives a PRG (-nb)\n"
           "  -r [first][:last]  limit the binary image to this range, which it spans\n"
           "  -p byte        the byte that fills the gaps of the binary image       (-p FF)\n"
           "  -f file        read more arguments from a command file (.tvk)\n"
           "  --help         this text (as the only argument)\n"
           "  --version      the version (as the only argument)\n"
           "\n"
           "Exit status: 0 on success, also with warnings; 1 after any error.\n";
}

}  // namespace tvk
