// The search for INCLUDE files: a name that cannot be opened as it stands is
// looked up next in the folder of the file that holds the INCLUDE line, then in
// each folder given with -i, in order. Names that open as they stand, devices,
// names with a drive or a device colon and absolute names are never searched.
#include <string>

#include "asm/assembler.h"
#include "host/devices.h"

namespace tvx {
namespace {

// Memory charged for one remembered search result besides its texts.
constexpr uint64_t kFoundEntryCost = 64;

// Whether a name that failed to open may be looked up in other folders.
bool Searchable(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.find(':') != std::string_view::npos) return false;
    return host::DeviceOf(name) == host::Device::None;
}

// The folder part of a file name: up to and including its last '/' or '\'.
std::string_view FolderOf(std::string_view name) {
    size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
}

// A name inside a folder given with -i.
std::string InFolder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.back() != '/' && path.back() != '\\') path.push_back('/');
    path.append(name);
    return path;
}

// The key of a search result: the including file and the typed name.
std::string FoundKey(std::string_view including, std::string_view typed) {
    std::string key(including);
    key.push_back('\0');
    key.append(typed);
    return key;
}

}  // namespace

// Opens an INCLUDE file, searching the folders when the name does not open as
// it stands; name becomes the name it was found under. Null when it is nowhere.
std::unique_ptr<host::File> Assembler::OpenIncludeFile(std::string& name) {
    std::unique_ptr<host::File> file = host::OpenRead(name);
    if (!file && Searchable(name)) {
        std::vector<std::string> candidates;
        if (std::string_view folder = FolderOf(source_.FileName()); !folder.empty())
            candidates.push_back(Concat({folder, name}));
        for (const std::string& folder : opts_.include_folders) candidates.push_back(InFolder(folder, name));
        for (std::string& candidate : candidates) {
            file = host::OpenRead(candidate);
            if (!file) continue;
            std::string key = FoundKey(source_.FileName(), name);
            uint64_t cost = kFoundEntryCost + key.size() + candidate.size();
            if (include_found_as_.try_emplace(std::move(key), candidate).second) ChargeHeap(cost, true);
            name = std::move(candidate);
            break;
        }
    }
    if (file) files_.NoteInput(*file);
    return file;
}

// The name under which the first pass found an INCLUDE file of the current file.
std::string Assembler::IncludeFoundAs(const std::string& typed) const {
    auto found = include_found_as_.find(FoundKey(source_.FileName(), typed));
    return found == include_found_as_.end() ? typed : found->second;
}

// Starts reading an INCLUDE file; the rest of the current line is still scanned.
// A name not found as it stands is looked up in the folders of the search and
// from then on goes by the name it was found under.
void Assembler::PushInclude(const std::string& typed) {
    std::string name = typed;
    std::unique_ptr<host::File> file;
    if (!source_.Replaying()) {
        file = OpenIncludeFile(name);
        if (!file) file = files_.OpenFile(name, false, true);  // "Cannot open", fatal
        if (opts_.w) Progress(Concat({"Reading ", name, "\n"}));
        NoteIncludeRead(name);
    } else {
        name = IncludeFoundAs(name);
    }
    source_.PushInclude(name, std::move(file), std::move(conditions_.Levels()));
    conditions_.Levels().clear();
}

}  // namespace tvx
