// The state of one librarian run: names, module list, command input, files.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/budget_allocator.h"
#include "host/console.h"
#include "host/file_locks.h"
#include "host/files.h"
#include "host/heap_budget.h"
#include "librarian/librarian.h"

namespace tvr {

// What a name read from the commands is used for.
enum class CommandMode { None, Add, Delete, Extract, Insert, Replace };

// The names built from the library argument.
struct LibraryNames {
    std::string library;    // default extension ".rel"; the name messages show
    std::string file;       // the file the library's symbolic links lead to (the library when none)
    std::string temporary;  // beside `file`, its extension replaced by ".$$$"
    std::string backup;     // beside `file`, its extension replaced by ".bak"
};

// Text held under the run's heap budget.
using BudgetText = std::basic_string<char, std::char_traits<char>, host::BudgetAllocator<char>>;

using IdentityList = std::vector<host::FileIdentity, host::BudgetAllocator<host::FileIdentity>>;

// One command file opened by -f, held in memory while it is read.
struct CommandFile {
    // This file and the command files through which it was reached, outermost first.
    IdentityList chain;
    BudgetText text;
    size_t pos = 0;
};

// Bytes held under the run's heap budget.
using ByteBuffer = std::vector<uint8_t, host::BudgetAllocator<uint8_t>>;

// One REL file, read once in whole; its modules are copied from these bytes,
// never from the file opened again by its name.
struct SourceFile {
    std::string name;
    ByteBuffer bytes;
};

// One module of the list: where its bytes lie in which REL file.
struct LibraryEntry {
    std::string name;     // from its ProgramName, at most 7 characters
    size_t source = 0;    // index into Librarian::sources
    uint32_t offset = 0;  // first byte of the module in that file
    uint32_t length = 0;  // bytes up to and including the end of EndModule
    uint64_t order = 0;   // increases along the list; orders modules of one name
};

using EntryList = std::list<LibraryEntry, host::BudgetAllocator<LibraryEntry>>;
using EntryRef = EntryList::iterator;

// Orders entries of one name by their place in the list.
struct ByListOrder {
    bool operator()(const EntryRef& a, const EntryRef& b) const { return a->order < b->order; }
};

// The entries of one name, first in list order first.
using NamedEntries = std::set<EntryRef, ByListOrder, host::BudgetAllocator<EntryRef>>;
using NameIndex =
    std::unordered_map<std::string, NamedEntries, std::hash<std::string>, std::equal_to<std::string>,
                       host::BudgetAllocator<std::pair<const std::string, NamedEntries>>>;

// The modules in library order, with an index by name and the insertion point.
// Every node of both is counted against the run's heap budget.
struct ModuleList {
    explicit ModuleList(host::HeapBudget& budget)
        : entries(host::BudgetAllocator<LibraryEntry>(budget)),
          by_name(0, std::hash<std::string>(), std::equal_to<std::string>(),
                  NameIndex::allocator_type(budget)) {}

    EntryList entries;
    NameIndex by_name;
    // The entry after which the next module is inserted; entries.end() means
    // that it goes to the head of the list.
    EntryRef insertion_point = entries.end();
    // Order keys written when a stretch of the list got fresh keys (the work
    // that keeps insertion at one point cheap; read by tests).
    uint64_t keys_rewritten = 0;
};

// Hashes a file identity (device and inode).
struct IdentityHash {
    size_t operator()(const host::FileIdentity& id) const {
        return std::hash<uint64_t>()(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
    }
};
using IdentitySet = std::unordered_set<host::FileIdentity, IdentityHash, std::equal_to<host::FileIdentity>,
                                       host::BudgetAllocator<host::FileIdentity>>;
using NameSet = std::unordered_set<std::string, std::hash<std::string>, std::equal_to<std::string>,
                                   host::BudgetAllocator<std::string>>;

// The argument stream and the nested command files, innermost last.
struct CommandInput {
    explicit CommandInput(host::HeapBudget& budget)
        : nested_command_files(host::BudgetAllocator<CommandFile>(budget)) {}

    std::string arguments;  // the arguments after the library name, one blank apart
    size_t pos = 0;
    std::vector<CommandFile, host::BudgetAllocator<CommandFile>> nested_command_files;
};

// Everything one run of the librarian owns.
struct Librarian {
    Librarian(host::Console& c, const RunSettings& settings)
        : console(c),
          heap(settings.heap_limit),
          step_hook(settings.step_hook),
          input(heap),
          modules(heap),
          sources(host::BudgetAllocator<SourceFile>(heap)),
          inputs(0, IdentityHash(), std::equal_to<host::FileIdentity>(),
                 IdentitySet::allocator_type(heap)),
          outputs(0, std::hash<std::string>(), std::equal_to<std::string>(),
                  NameSet::allocator_type(heap)) {}

    host::Console& console;
    host::HeapBudget heap;
    std::function<void(RunStep)> step_hook;
    LibraryNames names;
    bool new_library = false;      // the library could not be opened at start
    bool library_changed = false;  // a command changed the module list
    bool quiet = false;            // -q: no banner and no progress lines
    CommandMode mode = CommandMode::None;
    CommandInput input;
    ModuleList modules;
    // The REL files modules were read from; entries refer to them by index.
    std::vector<SourceFile, host::BudgetAllocator<SourceFile>> sources;
    // Every file the run reads from; no output may replace one of them.
    IdentitySet inputs;
    // The names of the module files written so far; no two outputs share a name.
    NameSet outputs;
    // The temporary file, created at start: while it is held, no other run
    // works on this library; the new library is written into it.
    std::unique_ptr<host::LockedFile> temporary;
    // The lock on the library's file itself, so that runs that reach it by
    // other names (a second hard link) exclude each other too.
    std::unique_ptr<host::FileLock> library_lock;
    // Whether the temporary file is left in place when the run ends (it holds
    // a new library that could not be put in place).
    bool keep_temporary = false;
};

}  // namespace tvr
