// Characters and words of the commands: the argument stream and nested command files.
#pragma once

#include <string>
#include <vector>

#include "librarian/context.h"

namespace tvr {

// Returned in place of a character at the end of a command file (white space).
inline constexpr int kEndOfCommandFile = -1;
// Returned at the end of the arguments when no command file is open.
inline constexpr int kEndOfInput = 0;
// Longest word kept; the rest of a longer word is read and dropped.
inline constexpr size_t kMaxWordLength = 127;

// Makes the arguments after the library name one stream, one blank apart.
void SetArgumentStream(CommandInput& input, const std::vector<std::string>& args);

// Reads the next character from the innermost command file, or the arguments.
int ReadChar(Librarian& lib);
// Steps back over the character just read (never an end value).
void UnreadChar(Librarian& lib);
// Whether a character separates words.
bool IsWhiteSpace(int c);

// Reads the rest of a word that starts with `first`.
std::string CollectWord(Librarian& lib, int first);
// Reads the next word; empty when the next non-blank is "-" or the input ended.
std::string ReadWord(Librarian& lib);

// Reads the word after -f, opens that command file (default extension ".tvr";
// error 2 when it cannot be read) and reads commands from it next.
void OpenCommandFile(Librarian& lib);

}  // namespace tvr
