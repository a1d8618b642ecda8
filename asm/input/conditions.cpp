// The condition levels, each charged against the heap budget while it is open.
#include "asm/input/conditions.h"

namespace tvx {
namespace {

// Budget charged for one condition level: the enclosing state and a link.
constexpr uint64_t kIfLevelCost = sizeof(void*) + sizeof(uint64_t);

}  // namespace

void Conditions::Push(bool condition) {
    heap_.ChargeHeap(kIfLevelCost, true);
    levels_.push_back(assembling_ ? 1 : 0);
    assembling_next_ = condition;
}

void Conditions::Pop() {
    if (levels_.empty()) return;
    levels_.pop_back();
    heap_.GiveBack(kIfLevelCost);
}

void Conditions::Clear() {
    heap_.GiveBack(kIfLevelCost * levels_.size());
    levels_.clear();
}

}  // namespace tvx
