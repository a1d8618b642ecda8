// The make rule of -d: every output of the run is a target, the source and
// every INCLUDE file read are its prerequisites, and each INCLUDE file has an
// empty rule of its own, so that make does not stop when one is removed.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "asm/file_access.h"
#include "asm/heap_charge.h"

namespace tvx {

class DependencyRule {
public:
    explicit DependencyRule(HeapCharger& heap) : heap_(heap) {}

    // Remembers an INCLUDE file read, once, in the order first read.
    void NoteInclude(const std::string& name);
    // Writes the rule for the outputs written so far and the files read. After
    // a run that failed (`failed`: errors, or an output lost), the rule also
    // has a phony prerequisite, so that the next make runs the assembler again
    // instead of taking the outputs it left.
    void Write(FileAccess& files, const std::string& rule_name, const std::string& main_source_name, bool failed);

private:
    HeapCharger& heap_;
    std::vector<std::string> includes_read_;
    std::unordered_set<std::string> includes_seen_;
};

}  // namespace tvx
