// The make rule of -d: every output of the run is a target, the source and
// every INCLUDE file read are its prerequisites, and each INCLUDE file has an
// empty rule of its own, so that make does not stop when one is removed.
#include <string>

#include "asm/assembler.h"
#include "host/devices.h"

namespace tvx {
namespace {

// Memory charged for one INCLUDE name kept for the rule besides its text.
constexpr uint64_t kIncludeEntryCost = 64;

// A file name as make reads it: the host path, with blanks, '#' and '$' escaped.
std::string MakeName(std::string_view name) {
    std::string out;
    for (char c : host::HostPath(name)) {
        if (c == ' ' || c == '\t' || c == '#') out.push_back('\\');
        if (c == '$') out.push_back('$');
        out.push_back(c);
    }
    return out;
}

}  // namespace

// Remembers an INCLUDE file read in the first pass, once.
void Assembler::NoteIncludeRead(const std::string& name) {
    if (!opts_.d || pass_two_ || includes_seen_.contains(name)) return;
    ChargeHeap(kIncludeEntryCost + 2 * name.size(), true);
    includes_seen_.insert(name);
    includes_read_.push_back(name);
}

// Writes the rule to the dependency file.
void Assembler::WriteDependencyFile() {
    std::vector<std::string> targets = files_.TakeOutputsWritten();
    if (targets.empty()) targets.push_back(opts_.dependency_name);  // a run that wrote nothing else
    std::unique_ptr<host::File> file = files_.OpenFile(opts_.dependency_name, true, false);
    if (!file) return;
    std::string text;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (i > 0) text.push_back(' ');
        text.append(MakeName(targets[i]));
    }
    text.append(":");
    text.append(" " + MakeName(main_source_name_));
    for (const std::string& name : includes_read_) text.append(" " + MakeName(name));
    text.append("\n");
    for (const std::string& name : includes_read_) text.append(MakeName(name) + ":\n");
    file->WriteText(text);
    files_.CloseFile(file, opts_.dependency_name, false);
}

}  // namespace tvx
