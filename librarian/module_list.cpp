#include "librarian/module_list.h"

#include <cstdint>
#include <vector>

#include "librarian/errors.h"
#include "librarian/file_names.h"
#include "librarian/list_order.h"
#include "librarian/usage.h"
#include "host/links.h"
#include "objfmt/module_scan.h"
#include "objfmt/name_text.h"

namespace tvr {
namespace {

constexpr size_t kNamesPerRow = 9;
constexpr size_t kNameColumn = 8;
constexpr size_t kReadChunk = 65536;

// Inserts an entry after the insertion point and makes it the insertion point.
void InsertModule(Librarian& lib, LibraryEntry entry) {
    ModuleList& list = lib.modules;
    EntryRef before = list.insertion_point == list.entries.end() ? list.entries.begin()
                                                                  : std::next(list.insertion_point);
    EntryRef added = list.entries.insert(before, std::move(entry));
    GiveOrderKey(list, added);
    auto named = list.by_name.find(added->name);
    if (named == list.by_name.end())
        named = list.by_name
                    .try_emplace(added->name, ByListOrder(),
                                 NamedEntries::allocator_type(lib.heap))
                    .first;
    named->second.insert(added);
    list.insertion_point = added;
    lib.library_changed = true;
}

// Reads a whole file into bytes counted against the budget; false when
// reading fails. A regular file is read into a buffer of its own size.
bool ReadRelBytes(host::File& file, uint64_t expected_size, ByteBuffer& bytes) {
    if (expected_size < UINT32_MAX) bytes.reserve(static_cast<size_t>(expected_size));
    uint8_t buf[kReadChunk];
    for (;;) {
        size_t n = file.Read(buf, sizeof buf);
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    return !file.failed();
}

}  // namespace

// Remembers a file the run reads.
void RecordInput(Librarian& lib, const host::FileIdentity& identity) {
    if (identity.valid) lib.inputs.insert(identity);
}

// Whether a file is one the run reads.
bool IsInput(const Librarian& lib, const host::FileIdentity& identity) {
    return identity.valid && lib.inputs.contains(identity);
}

// Reads one REL file in whole and adds its modules to the list. The bytes
// stay with the run: modules are copied from them.
void LoadRelFile(Librarian& lib, const std::string& name, bool is_library) {
    host::EntryStatus status = host::StatusOf(name, true);
    // A pipe or device may keep the open waiting: the line is on the screen first.
    bool may_wait = status.kind == host::EntryKind::Other;
    if (may_wait) {
        Progress(lib, "Reading " + name + "\n");
        lib.console.Flush();
    }
    std::unique_ptr<host::File> file = host::OpenRead(name);
    if (!file) {
        if (!is_library) ReportError(lib, LibrarianError::CannotOpen, name);
        // A library that exists but cannot be read is never written over.
        RecordInput(lib, status.identity);
        Progress(lib, "New library:  " + name + "\n");
        lib.new_library = true;
        return;
    }
    if (!may_wait) Progress(lib, "Reading " + name + "\n");
    RecordInput(lib, file->identity());

    lib.heap.ChargeHeap(host::HeapBlockSize(name.size() + 1));
    lib.sources.push_back(SourceFile{name, ByteBuffer(host::BudgetAllocator<uint8_t>(lib.heap))});
    size_t source = lib.sources.size() - 1;
    ByteBuffer& bytes = lib.sources[source].bytes;
    uint64_t size = status.kind == host::EntryKind::Regular ? status.size : UINT64_MAX;
    bool read_ok = ReadRelBytes(*file, size, bytes);
    file->Close();

    if (!read_ok) ReportError(lib, LibrarianError::NotProperRel, name);
    bool name_read = false;
    auto add = [&](objfmt::ModuleBounds& m) {
        name_read = name_read || m.has_program_name;
        LibraryEntry entry;
        // A module with no ProgramName before any was read is named after its file.
        entry.name = name_read ? std::move(m.name) : ModuleNameFromFile(name);
        entry.source = source;
        entry.offset = m.start;
        entry.length = m.length;
        InsertModule(lib, std::move(entry));
    };
    if (objfmt::ScanModulesEach(bytes, add) != objfmt::ScanStatus::Ok)
        ReportError(lib, LibrarianError::NotProperRel, name);
}

// Looks a module up by name and puts the insertion point before it.
EntryRef FindModule(Librarian& lib, std::string_view name) {
    ModuleList& list = lib.modules;
    auto named = list.by_name.find(std::string(name));
    if (named == list.by_name.end()) ReportError(lib, LibrarianError::ModuleNotInLibrary, name);
    EntryRef found = *named->second.begin();
    list.insertion_point = found == list.entries.begin() ? list.entries.end() : std::prev(found);
    return found;
}

// Puts the insertion point behind the last module.
void MoveInsertionPointToEnd(Librarian& lib) {
    ModuleList& list = lib.modules;
    list.insertion_point = list.entries.empty() ? list.entries.end() : std::prev(list.entries.end());
}

// Unlinks and frees the first module of a name.
void DeleteModule(Librarian& lib, std::string_view name) {
    EntryRef found = FindModule(lib, name);
    ModuleList& list = lib.modules;
    auto named = list.by_name.find(found->name);
    named->second.erase(found);
    if (named->second.empty()) list.by_name.erase(named);
    list.entries.erase(found);
    lib.library_changed = true;
}

// Prints the listing of -m between empty lines.
void ListModules(Librarian& lib) {
    std::string text = "\nModules in library:\n\n";
    if (lib.modules.entries.empty()) text += "No modules.\n";
    size_t column = 0;
    for (const LibraryEntry& e : lib.modules.entries) {
        // A name from a REL file may hold any byte: control bytes are shown escaped.
        std::string shown = objfmt::ShownName(e.name);
        text += shown;
        if (shown.size() < kNameColumn) text.append(kNameColumn - shown.size(), ' ');
        if (++column == kNamesPerRow) {
            text += "\n";
            column = 0;
        }
    }
    if (column != 0) text += "\n";
    text += "\n";
    lib.console.Out(text);
}

}  // namespace tvr
