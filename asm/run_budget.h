// The run's heap budget, as the parts charge it (HeapCharger). A charge that
// does not fit first gives up the stored copy of the source; a charge that
// must succeed and still does not fit is the fatal out-of-memory error.
#pragma once

#include <cstdint>

#include "asm/heap_charge.h"
#include "host/heap_budget.h"

namespace tvx {

class ErrorReport;
class SourceInput;

class RunBudget final : public HeapCharger {
public:
    RunBudget(uint64_t limit, SourceInput& source, const ErrorReport& report)
        : budget_(limit), source_(source), report_(report) {}

    bool ChargeHeap(uint64_t size, bool must_succeed) override;
    void GiveBack(uint64_t size) override { budget_.Give(size); }

private:
    host::HeapBudget budget_;
    SourceInput& source_;  // its stored copy is what a refused charge can free
    const ErrorReport& report_;
};

}  // namespace tvx
