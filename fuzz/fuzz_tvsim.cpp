// Fuzz target: tvsim's image loader, label reader and run on arbitrary images.
// The bundle's first file is "image", run as it is recognised (HEX or sim65)
// unless an ARGS line says otherwise (--format prg, --load $0200, --labels l.lbl
// with a ;;;FILE: section). The run's limits are those of fuzz/tvsim_run.h.
#include "fuzz/tvsim_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Program program{"image", {"image", "--until", "$FFFF"}, {}, fuzz::RunTvsim};
    fuzz::RunBundle(program, data, size);
    return 0;
}
