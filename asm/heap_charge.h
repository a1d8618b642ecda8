// How the parts of a run charge what they allocate to the run's heap budget.
#pragma once

#include <cstdint>

namespace tvx {

// A charge that does not fit first gives up the stored copy of the source; a
// charge that must succeed and still does not fit ends the run with the
// out-of-memory error. The run's budget (run_budget.h) is the implementation;
// the parts see this much of it.
class HeapCharger {
public:
    virtual bool ChargeHeap(uint64_t size, bool must_succeed) = 0;
    virtual void GiveBack(uint64_t size) = 0;

protected:
    ~HeapCharger() = default;
};

}  // namespace tvx
