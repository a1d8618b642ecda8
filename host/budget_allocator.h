// An allocator for standard containers that charges every block it hands out
// against a heap budget, so that a container is counted at its real size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "host/heap_budget.h"

namespace host {

// What the host's allocator keeps beside each block it hands out (its header
// and the rounding of the block), counted with the block.
inline constexpr uint64_t kBlockOverhead = 16;

// The bytes one allocated block of n bytes takes from the heap.
inline constexpr uint64_t HeapBlockSize(uint64_t n) { return n + kBlockOverhead; }

template <class T>
class BudgetAllocator {
public:
    using value_type = T;

    explicit BudgetAllocator(HeapBudget& budget) : budget_(&budget) {}
    template <class U>
    BudgetAllocator(const BudgetAllocator<U>& other) : budget_(other.budget()) {}

    // Takes the block from the budget first; HeapExhausted (a std::bad_alloc) when it is spent.
    T* allocate(size_t n) {
        uint64_t bytes = HeapBlockSize(uint64_t{n} * sizeof(T));
        budget_->ChargeHeap(bytes);
        try {
            return std::allocator<T>().allocate(n);
        } catch (...) {
            budget_->Give(bytes);
            throw;
        }
    }
    // Frees the block and gives its bytes back.
    void deallocate(T* p, size_t n) {
        std::allocator<T>().deallocate(p, n);
        budget_->Give(HeapBlockSize(uint64_t{n} * sizeof(T)));
    }

    HeapBudget* budget() const { return budget_; }

    friend bool operator==(const BudgetAllocator& a, const BudgetAllocator& b) {
        return a.budget_ == b.budget_;
    }

private:
    HeapBudget* budget_;
};

}  // namespace host
