// The state of one librarian run: names, module list, command input, files.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/console.h"
#include "host/files.h"
#include "host/heap_budget.h"

namespace tvr {

// What a name read from the commands is used for.
enum class CommandMode { None, Add, Delete, Extract, Insert, Replace };

// The three names built from the library argument.
struct LibraryNames {
    std::string library;    // default extension ".rel"
    std::string temporary;  // extension replaced by ".$$$"
    std::string backup;     // extension replaced by ".bak"
};

// One command file opened by -f, held in memory while it is read.
struct CommandFile {
    // This file and the command files through which it was reached, outermost first.
    std::vector<host::FileIdentity> chain;
    std::string text;
    size_t pos = 0;
    uint64_t charged = 0;  // bytes taken from the heap budget
};

// The argument stream and the nested command files, innermost last.
struct CommandInput {
    std::string arguments;  // the arguments after the library name, one blank apart
    size_t pos = 0;
    std::vector<CommandFile> nested_command_files;
};

// One module of the list: where its bytes lie in which REL file.
struct LibraryEntry {
    std::string name;     // from its ProgramName, at most 7 characters
    size_t source = 0;    // index into Librarian::source_names
    uint32_t offset = 0;  // first byte of the module in that file
    uint32_t length = 0;  // bytes up to and including the end of EndModule
    uint64_t order = 0;   // increases along the list; orders modules of one name
};

using EntryRef = std::list<LibraryEntry>::iterator;

// Orders entries of one name by their place in the list.
struct ByListOrder {
    bool operator()(const EntryRef& a, const EntryRef& b) const { return a->order < b->order; }
};

// The modules in library order, with an index by name and the insertion point.
struct ModuleList {
    std::list<LibraryEntry> entries;
    std::unordered_map<std::string, std::set<EntryRef, ByListOrder>> by_name;
    // The entry after which the next module is inserted; entries.end() means
    // that it goes to the head of the list.
    EntryRef insertion_point = entries.end();
};

// Everything one run of the librarian owns.
struct Librarian {
    Librarian(host::Console& c, uint64_t heap_limit) : console(c), budget(heap_limit) {}

    host::Console& console;
    host::HeapBudget budget;
    LibraryNames names;
    bool new_library = false;      // the library could not be opened at start
    bool library_changed = false;  // a command changed the module list
    CommandMode mode = CommandMode::None;
    CommandInput input;
    ModuleList modules;
    // Names of the REL files modules were read from; entries share them by index.
    std::vector<std::string> source_names;
    // Every file the run reads from; no output may replace one of them.
    std::vector<host::FileIdentity> inputs;
    // The one REL file open for copying, by index into source_names.
    size_t open_source = SIZE_MAX;
    std::unique_ptr<host::File> open_input;
};

}  // namespace tvr
