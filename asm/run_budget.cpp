// The run's heap budget.
#include "asm/run_budget.h"

#include "asm/error_report.h"
#include "asm/error_tables.h"
#include "asm/input/source_input.h"

namespace tvx {

// Takes a block from the heap budget; a refused must-succeed request first
// gives up the stored source, and is fatal when nothing could be given up.
bool RunBudget::ChargeHeap(uint64_t size, bool must_succeed) {
    for (;;) {
        if (budget_.Take(size)) return true;
        if (!source_.HasStream() && must_succeed) report_.Fatal(kErrOutOfMemory);
        if (source_.ReleaseStore() != 0 && must_succeed) report_.Fatal(kErrOutOfMemory);
        if (!must_succeed) return false;
    }
}

}  // namespace tvx
