// Fuzz target: tvsim's command line (options, addresses, labels, assertions).
// The words of the bundle's first file are the arguments unless an ARGS line
// gives them; p.hex (a small program that ends at $0205) and p.lbl (its labels)
// are always present. The run's limits are those of
// fuzz/tvsim_run.h.
#include "fuzz/tvsim_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Program program{
        "args",
        {"p.hex", "--labels", "p.lbl", "--until", "DONE", "--expect", "X=0"},
        {{"p.hex", ":08020000A203CAD0FD4C050267\r\n:00020001FD\r\n"}, {"p.lbl", "LOOP = $0202\r\nDONE = $0205\r\n"}},
        fuzz::RunTvsim,
        true};
    fuzz::RunBundle(program, data, size);
    return 0;
}
