// Counts the allocations a program's design names against a fixed budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace host {

// The budget of a run is spent. It is the program's out-of-memory error, thrown
// as an allocation failure so that it takes the one road every program has for
// those: each program's run turns a std::bad_alloc into its error message.
class HeapExhausted : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "heap budget spent"; }
};

// What one heap block of `bytes` takes from the host: the allocator keeps an
// 8-byte header and hands out 16-byte granules, 32 bytes at the least.
constexpr uint64_t HeapBlockCost(uint64_t bytes) {
    uint64_t granules = (bytes + 8 + 15) / 16;
    return granules < 2 ? 32 : granules * 16;
}

// The heap a std::string of this length takes beyond its own object: none
// while the text fits in the object (15 characters), else one block.
constexpr uint64_t StringHeapCost(uint64_t length) { return length <= 15 ? 0 : HeapBlockCost(length + 1); }

class HeapBudget {
public:
    static constexpr uint64_t kDefaultLimit = uint64_t{1} << 30;  // 1 GiB

    explicit HeapBudget(uint64_t limit = kDefaultLimit) : limit_(limit) {}

    // Takes n bytes from the budget; false (and nothing taken) when it would be exceeded.
    bool Take(uint64_t n) {
        if (n > limit_ - used_) return false;
        used_ += n;
        return true;
    }
    // Takes n bytes from the budget; when it would be exceeded, throws HeapExhausted.
    void ChargeHeap(uint64_t n) {
        if (!Take(n)) throw HeapExhausted();
    }
    // Gives n bytes back.
    void Give(uint64_t n) { used_ = n > used_ ? 0 : used_ - n; }

    uint64_t used() const { return used_; }
    uint64_t limit() const { return limit_; }
    void set_limit(uint64_t limit) { limit_ = limit; }

private:
    uint64_t limit_;
    uint64_t used_ = 0;
};

// The limits a caller sets on one in-process run of a kit program (the tests set
// small budgets to reach the out-of-memory paths, the fuzzers to end runaway
// inputs early). Each program's RunSettings starts from these.
struct RunLimits {
    uint64_t heap_limit = HeapBudget::kDefaultLimit;
};

}  // namespace host
