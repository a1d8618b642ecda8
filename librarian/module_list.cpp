#include "librarian/module_list.h"

#include <cstdint>
#include <vector>

#include "librarian/errors.h"
#include "librarian/file_names.h"
#include "objfmt/module_scan.h"

namespace tvr {
namespace {

// Room left between the order keys of neighbours when the keys are renewed.
constexpr uint64_t kOrderGap = uint64_t{1} << 32;
constexpr size_t kNamesPerRow = 9;
constexpr size_t kNameColumn = 8;

// Memory an entry counts against the budget.
uint64_t EntrySize(const LibraryEntry& e) { return sizeof(LibraryEntry) + e.name.size() + 1; }

// Gives every entry a fresh order key, evenly spaced, keeping their order.
void RenewOrderKeys(ModuleList& list) {
    uint64_t key = 0;
    for (LibraryEntry& e : list.entries) e.order = key += kOrderGap;
}

// An order key between the insertion point and the entry after it.
uint64_t OrderKeyAtInsertionPoint(ModuleList& list) {
    for (;;) {
        EntryRef next = list.insertion_point == list.entries.end()
                            ? list.entries.begin()
                            : std::next(list.insertion_point);
        uint64_t low = list.insertion_point == list.entries.end() ? 0 : list.insertion_point->order;
        if (next == list.entries.end()) {
            if (low <= UINT64_MAX - kOrderGap) return low + kOrderGap;
        } else if (next->order - low >= 2) {
            return low + (next->order - low) / 2;
        }
        RenewOrderKeys(list);
    }
}

// Inserts an entry after the insertion point and makes it the insertion point.
void InsertModule(Librarian& lib, LibraryEntry entry) {
    charge(lib, EntrySize(entry));
    ModuleList& list = lib.modules;
    entry.order = OrderKeyAtInsertionPoint(list);
    EntryRef before = list.insertion_point == list.entries.end() ? list.entries.begin()
                                                                  : std::next(list.insertion_point);
    EntryRef added = list.entries.insert(before, std::move(entry));
    list.by_name[added->name].insert(added);
    list.insertion_point = added;
    lib.library_changed = true;
}

// Reads a whole file through the budget; false when reading fails.
bool ReadRelBytes(Librarian& lib, host::File& file, std::vector<uint8_t>& bytes,
                  uint64_t& charged) {
    uint8_t buf[65536];
    for (;;) {
        size_t n = file.Read(buf, sizeof buf);
        if (n == 0) break;
        charge(lib, n);
        charged += n;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    return !file.failed();
}

}  // namespace

// Opens, scans and closes one REL file, adding its modules to the list.
void LoadRelFile(Librarian& lib, const std::string& name, bool is_library) {
    std::unique_ptr<host::File> file = host::OpenRead(name);
    if (!file) {
        if (!is_library) ReportError(lib, LibrarianError::CannotOpen, name);
        // A library that exists but cannot be read is never written over.
        host::FileIdentity existing = host::IdentityOf(name);
        if (existing.valid) lib.inputs.push_back(existing);
        lib.console.Out("New library:  " + name + "\n");
        lib.new_library = true;
        return;
    }
    lib.console.Out("Reading " + name + "\n");
    lib.inputs.push_back(file->identity());

    // The bytes are held only while the boundaries are found.
    std::vector<uint8_t> bytes;
    uint64_t charged = 0;
    bool read_ok = ReadRelBytes(lib, *file, bytes, charged);
    file->Close();
    std::vector<objfmt::ModuleBounds> bounds;
    if (!read_ok || objfmt::ScanModules(bytes, bounds) != objfmt::ScanStatus::Ok)
        ReportError(lib, LibrarianError::NotProperRel, name);
    refund(lib, charged);
    bytes = {};

    charge(lib, name.size() + 1);
    size_t source = lib.source_names.size();
    lib.source_names.push_back(name);
    bool name_read = false;
    for (objfmt::ModuleBounds& m : bounds) {
        name_read = name_read || m.has_program_name;
        LibraryEntry entry;
        // A module with no ProgramName before any was read is named after its file.
        entry.name = name_read ? std::move(m.name) : ModuleNameFromFile(name);
        entry.source = source;
        entry.offset = m.start;
        entry.length = m.length;
        InsertModule(lib, std::move(entry));
    }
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
    refund(lib, EntrySize(*found));
    list.entries.erase(found);
    lib.library_changed = true;
}

// Prints the listing of -m between empty lines.
void ListModules(Librarian& lib) {
    std::string text = "\nModules in library:\n\n";
    if (lib.modules.entries.empty()) text += "No modules.\n";
    size_t column = 0;
    for (const LibraryEntry& e : lib.modules.entries) {
        text += e.name;
        if (e.name.size() < kNameColumn) text.append(kNameColumn - e.name.size(), ' ');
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
