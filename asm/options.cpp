// The option stream of the command line.
#include <cctype>

#include "asm/assembler.h"

namespace tvx {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

struct FileOption {
    char letter;
    std::string_view extension;
};

// The six options that name a file, with their default extensions.
constexpr FileOption kFileOptions[] = {
    {'e', ".err"}, {'h', ".hex"}, {'p', ".prn"}, {'r', ".rel"}, {'s', ".sym"}, {'x', ".xrf"},
};

// The switch of an option letter, or null.
bool* switch_of(OptionSwitches& o, char letter) {
    switch (letter) {
    case 'c': return &o.c;
    case 'e': return &o.e;
    case 'h': return &o.h;
    case 'l': return &o.l;
    case 'p': return &o.p;
    case 'r': return &o.r;
    case 's': return &o.s;
    case 'w': return &o.w;
    case 'x': return &o.x;
    default: return nullptr;
    }
}

// The file name slot of a file option letter, or null.
std::string* name_of(OptionSwitches& o, char letter) {
    switch (letter) {
    case 'e': return &o.error_name;
    case 'h': return &o.hex_name;
    case 'p': return &o.listing_name;
    case 'r': return &o.object_name;
    case 's': return &o.symbol_name;
    case 'x': return &o.xref_name;
    default: return nullptr;
    }
}

std::string_view extension_of(char letter) {
    for (const FileOption& f : kFileOptions)
        if (f.letter == letter) return f.extension;
    return {};
}

}  // namespace

// Reads the options; a word that does not start with "-" (unless it names the
// file of a pending file option) or an unknown letter is a usage error.
bool ParseOptions(std::string_view text, OptionSwitches& options, std::string_view source_name) {
    size_t i = 0;
    char pending = 0;  // file option waiting for its name in the next word
    while (true) {
        while (i < text.size() && is_blank(text[i])) ++i;
        if (i >= text.size()) break;
        size_t end = i;
        while (end < text.size() && !is_blank(text[end])) ++end;
        std::string_view word = text.substr(i, end - i);
        i = end;

        if (pending && word[0] != '-') {
            *name_of(options, pending) = BuildFileName(word, extension_of(pending), false, source_name);
            pending = 0;
            continue;
        }
        pending = 0;
        if (word[0] != '-') return false;

        bool off = false;
        for (size_t k = 0; k < word.size(); ++k) {
            char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word[k])));
            if (letter == '-') continue;
            if (letter == 'n') {
                off = !off;
                continue;
            }
            bool* sw = switch_of(options, letter);
            if (!sw) return false;
            *sw = !off;
            off = false;
            if (letter == 'h') options.given_h = true;
            if (letter == 'r') options.given_r = true;
            if (letter == 's') options.given_s = true;
            if (!*sw || !name_of(options, letter)) continue;
            if (k + 1 < word.size()) {
                *name_of(options, letter) =
                    BuildFileName(word.substr(k + 1), extension_of(letter), false, source_name);
                break;
            }
            pending = letter;
        }
    }
    return true;
}

}  // namespace tvx
