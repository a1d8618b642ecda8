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

// What make (GNU make 4.3) cannot take in a file name, however it is escaped:
// a line end splits the rule, ';' starts a recipe, '%' makes a pattern rule,
// '=' an assignment, '|' order-only prerequisites.
constexpr std::string_view kNotForMake = "\n\r;%=|";
// What make takes escaped with '\\': blanks, '#', ':' and the wildcard characters.
constexpr std::string_view kEscapedForMake = " \t#:*?[";

// A character of a message, with a line end shown as its escape.
std::string Shown(char c) { return c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c); }

// A name for a message, its line ends shown as escapes.
std::string ShownName(std::string_view name) {
    std::string out;
    for (char c : name) out += Shown(c);
    return out;
}

// Why make cannot read a host path as a file name; empty when it can.
std::string NotForMake(std::string_view path) {
    if (size_t at = path.find_first_of(kNotForMake); at != std::string_view::npos)
        return Concat({"make cannot take '", Shown(path[at]), "' in a name"});
    if (path.starts_with('~')) return "make takes a name that starts with '~' for a home folder";
    if (path.ends_with(')') && path.find('(') != std::string_view::npos)
        return "make takes a name that ends with (...) for an archive member";
    if (path.ends_with('&')) return "make takes '&' before ':' for grouped targets";
    return {};
}

// A host path as make reads it: '$' doubled, the characters of kEscapedForMake escaped.
std::string MakeName(std::string_view path) {
    std::string out;
    for (char c : path) {
        if (kEscapedForMake.find(c) != std::string_view::npos) out.push_back('\\');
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
    // A name that make cannot read would break every later make: no rule then.
    std::vector<const std::string*> names;
    for (const std::string& name : targets) names.push_back(&name);
    names.push_back(&main_source_name);
    for (const std::string& name : includes_read_) names.push_back(&name);
    for (const std::string* name : names) {
        if (std::string why = NotForMake(host::HostPath(*name)); !why.empty()) {
            files.RefuseOutput(ShownName(rule_name), Concat({why, ": ", ShownName(*name)}));
            return;
        }
    }
    std::unique_ptr<host::File> file = files.OpenFile(rule_name, true, false);
    if (!file) return;
    std::string text;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (i > 0) text.push_back(' ');
        text.append(MakeName(host::HostPath(targets[i])));
    }
    text.append(":");
    text.append(" " + MakeName(host::HostPath(main_source_name)));
    for (const std::string& name : includes_read_) text.append(" " + MakeName(host::HostPath(name)));
    if (failed) text.append(Concat({" ", kFailedRun}));
    text.append("\n");
    for (const std::string& name : includes_read_) text.append(MakeName(host::HostPath(name)) + ":\n");
    if (failed) text.append(Concat({".PHONY: ", kFailedRun, "\n", kFailedRun, ":\n"}));
    file->WriteText(text);
    files.CloseFile(file, rule_name, false);
}

}  // namespace tvx
