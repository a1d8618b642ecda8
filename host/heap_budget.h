// Counts the allocations a program's design names against a fixed budget.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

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
    // Gives n bytes back.
    void Give(uint64_t n) { used_ = n > used_ ? 0 : used_ - n; }

    uint64_t used() const { return used_; }
    uint64_t limit() const { return limit_; }
    void set_limit(uint64_t limit) { limit_ = limit; }

private:
    uint64_t limit_;
    uint64_t used_ = 0;
};

}  // namespace host
