// The make rule of -d, written as make reads it.
#include "asm/outputs/dependency_file.h"

#include <string>

#include "asm/text_format.h"
#include "host/devices.h"

namespace tvx {
namespace {

// Memory charged for one INCLUDE name kept for the rule besides its text.
constexpr uint64_t kIncludeEntryCost = 64;
// The phony prerequisite of a run that failed: always out of date, so make
// runs the rule's recipe again. Several rule files may declare it.
constexpr std::string_view kFailedRun = ".tvx6502-failed";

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

void DependencyRule::NoteInclude(const std::string& name) {
    if (includes_seen_.contains(name)) return;
    heap_.ChargeHeap(kIncludeEntryCost + 2 * name.size(), true);
    includes_seen_.insert(name);
    includes_read_.push_back(name);
}

void DependencyRule::Write(FileAccess& files, const std::string& rule_name, const std::string& main_source_name,
                           bool failed) {
    std::vector<std::string> targets = files.TakeOutputsWritten();
    // A run that wrote nothing else: the rule file is the target (and is never
    // made phony, or make would read it again and again).
    if (targets.empty()) {
        targets.push_back(rule_name);
        failed = false;
    }
    std::unique_ptr<host::File> file = files.OpenFile(rule_name, true, false);
    if (!file) return;
    std::string text;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (i > 0) text.push_back(' ');
        text.append(MakeName(targets[i]));
    }
    text.append(":");
    text.append(" " + MakeName(main_source_name));
    for (const std::string& name : includes_read_) text.append(" " + MakeName(name));
    if (failed) text.append(Concat({" ", kFailedRun}));
    text.append("\n");
    for (const std::string& name : includes_read_) text.append(MakeName(name) + ":\n");
    if (failed) text.append(Concat({".PHONY: ", kFailedRun, "\n", kFailedRun, ":\n"}));
    file->WriteText(text);
    files.CloseFile(file, rule_name, false);
}

}  // namespace tvx
