// The search for INCLUDE files: a name that cannot be opened as it stands is
// looked up next in the folder of the file that holds the INCLUDE line, then in
// each folder given with -i, in order. The first pass remembers where it found
// each name, so that the second pass, which replays the stored source, names
// the file the same way.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "asm/file_access.h"
#include "asm/heap_charge.h"
#include "host/files.h"

namespace tvx {

struct Assembler;

class IncludeSearch {
public:
    IncludeSearch(HeapCharger& heap, FileAccess& files) : heap_(heap), files_(files) {}

    // Opens an INCLUDE file of the file `including`, searching `folders` when
    // the name does not open as it stands; name becomes the name it was found
    // under. Null when it is nowhere.
    std::unique_ptr<host::File> Open(std::string& name, std::string_view including,
                                     const std::vector<std::string>& folders);
    // The name under which the first pass found an INCLUDE file of `including`.
    std::string FoundAs(std::string_view including, const std::string& typed) const;
    // The file an INCLUDE name met in the first pass, for the second pass that
    // replays the stored source and opens no file.
    void NoteIdentity(const std::string& name, const host::FileIdentity& identity);
    host::FileIdentity IdentityOf(const std::string& name) const;

private:
    HeapCharger& heap_;
    FileAccess& files_;
    // By including file and typed name.
    std::unordered_map<std::string, std::string> found_as_;
    std::unordered_map<std::string, host::FileIdentity> identities_;  // by the name found
};

// Starts reading an INCLUDE file of the current line (include_search.cpp).
void PushInclude(Assembler& run, const std::string& typed);

}  // namespace tvx
