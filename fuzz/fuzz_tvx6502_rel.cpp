// Fuzz target: every REL module the assembler writes is one the kit takes.
// Each source bundle (as the fuzz_tvx6502 target reads them, with -r added, so
// that an absolute program writes its module too) is assembled; every REL file
// the run writes must be read to its end by the kit's REL reader, decoded by
// tvdump without a fault, and linked by tvk once a generated module defines
// its externals (fuzz/rel_property.h). Anything else is a finding. Other
// outputs named with a .rel extension on the command line are left out.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "fuzz/assembler_run.h"
#include "fuzz/rel_property.h"

namespace {

// The files of the folder with their bytes.
std::map<std::string, std::vector<uint8_t>> FolderFiles() {
    std::map<std::string, std::vector<uint8_t>> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string name = entry.path().filename().string();
        host::ReadWholeFile(name, files[name]);
    }
    return files;
}

// Assembles, then checks each REL file that the run wrote or changed.
int AssembleAndCheck(host::Console& console, const std::vector<std::string>& args) {
    std::map<std::string, std::vector<uint8_t>> before = FolderFiles();
    std::vector<std::string> with_rel = args;
    with_rel.push_back("-r");
    int status = fuzz::RunAssembler(console, with_rel);
    for (const auto& [name, bytes] : FolderFiles()) {
        if (name.size() < 4 || name.substr(name.size() - 4) != ".rel") continue;
        auto old = before.find(name);
        if (old != before.end() && old->second == bytes) continue;
        // A module starts with its program name item (bits 1 00 0010): a file
        // that does not is another output the command line gave a .rel name
        // (-hx.rel, -bx.rel), not a module.
        if (bytes.empty() || (bytes[0] & 0xFE) != 0x84) continue;
        std::string fault = fuzz::CheckRel(name, fuzz::kFuzzLimits);
        if (!fault.empty()) {
            std::fprintf(stderr, "%s, written by the assembler, is not a module the kit takes: %s\n", name.c_str(),
                         fault.c_str());
            std::abort();
        }
    }
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Program program = fuzz::SourceProgram(AssembleAndCheck);
    fuzz::RunBundle(program, data, size);
    return 0;
}
