// Fuzz target: tvdump on arbitrary REL files and libraries, and on arbitrary maps,
// cross-reference and symbol files with --labels.
// The bundle's first file is a.rel, shown with --items --hex unless an ARGS line
// says otherwise (--summary, --json, --labels m.map a.xrf with ;;;FILE: sections).
#include "fuzz/bundle.h"
#include "tvdump/dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Program program{"a.rel", {"--items", "--hex", "a"}, {},
                                       fuzz::RunWithin<tvdump::Run, fuzz::kFuzzLimits>};
    fuzz::RunBundle(program, data, size);
    return 0;
}
