// The search for INCLUDE files. Names that open as they stand, devices, names
// with a drive or a device colon and absolute names are never searched.
#include "asm/input/include_search.h"

#include <string>

#include "asm/context.h"
#include "asm/outputs/dependency_file.h"
#include "asm/text_format.h"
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

std::unique_ptr<host::File> IncludeSearch::Open(std::string& name, std::string_view including,
                                                const std::vector<std::string>& folders) {
    std::unique_ptr<host::File> file = host::OpenRegularFile(name);
    if (!file && Searchable(name)) {
        std::vector<std::string> candidates;
        if (std::string_view folder = FolderOf(including); !folder.empty()) candidates.push_back(Concat({folder, name}));
        for (const std::string& folder : folders) candidates.push_back(InFolder(folder, name));
        for (std::string& candidate : candidates) {
            file = host::OpenRegularFile(candidate);
            if (!file) continue;
            std::string key = FoundKey(including, name);
            uint64_t cost = kFoundEntryCost + key.size() + candidate.size();
            if (found_as_.try_emplace(std::move(key), candidate).second) heap_.ChargeHeap(cost, true);
            name = std::move(candidate);
            break;
        }
    }
    if (file) files_.NoteInput(*file);
    return file;
}

std::string IncludeSearch::FoundAs(std::string_view including, const std::string& typed) const {
    auto found = found_as_.find(FoundKey(including, typed));
    return found == found_as_.end() ? typed : found->second;
}

void IncludeSearch::NoteIdentity(const std::string& name, const host::FileIdentity& identity) {
    if (identities_.try_emplace(name, identity).second) heap_.ChargeHeap(kFoundEntryCost + name.size(), true);
}

host::FileIdentity IncludeSearch::IdentityOf(const std::string& name) const {
    auto found = identities_.find(name);
    return found == identities_.end() ? host::FileIdentity{} : found->second;
}

// Starts reading an INCLUDE file; the rest of the current line is still scanned.
// A name not found as it stands is looked up in the folders of the search and
// from then on goes by the name it was found under. A file that is open in the
// INCLUDE stack already (its device and inode) would include itself without
// end: it is an error, and nothing is included.
void PushInclude(Assembler& run, const std::string& typed) {
    std::string name = typed;
    std::unique_ptr<host::File> file;
    host::FileIdentity identity;
    if (!run.source_.Replaying()) {
        file = run.includes_.Open(name, run.source_.FileName(), run.opts_.include_folders);
        if (!file) file = run.files_.OpenFile(name, false, true);  // "Cannot open", fatal
        identity = file->identity();
        if (!run.pass_two_) run.includes_.NoteIdentity(name, identity);
    } else {
        name = run.includes_.FoundAs(run.source_.FileName(), name);
        identity = run.includes_.IdentityOf(name);
    }
    if (std::string loop = run.source_.LoopTo(identity, name); !loop.empty()) {
        run.include_loop_ = std::move(loop);  // the error's argument lives until the line is listed
        run.report_.Error(kErrIncludeLoop, run.include_loop_);
        return;
    }
    if (!run.source_.Replaying()) {
        if (run.opts_.warnings && !run.opts_.quiet) run.console_.Out(Concat({"Reading ", name, "\n"}));
        if (run.opts_.make_rule && !run.pass_two_) run.dependencies_->NoteInclude(name);
    }
    run.source_.PushInclude(name, identity, std::move(file), std::move(run.conditions_.Levels()));
    run.conditions_.Levels().clear();
}

}  // namespace tvx
