// The state of conditional assembly: whether the current line and the next
// one are assembled, and the open condition levels of the current source
// level. An INCLUDE frame or a macro expansion takes its caller's levels
// away (Levels) and gives them back when it ends.
#pragma once

#include <cstdint>

#include "asm/heap_charge.h"
#include "asm/input/source_input.h"

namespace tvx {

class Conditions {
public:
    explicit Conditions(HeapCharger& heap) : heap_(heap) {}

    bool Assembling() const { return assembling_; }
    void SetAssembling(bool on) { assembling_ = on; }
    bool AssemblingNext() const { return assembling_next_; }
    void SetAssemblingNext(bool on) { assembling_next_ = on; }
    // The next line's state takes over at each statement end.
    void EndStatement() { assembling_ = assembling_next_; }

    // Opens a level that remembers whether the current line is assembled; the
    // following lines are assembled when the condition holds.
    void Push(bool condition);
    // Closes the top level (none open: nothing happens).
    void Pop();
    // Drops every open level, silently, and gives back their budget.
    void Clear();
    bool AnyOpen() const { return !levels_.empty(); }
    // Whether the region around the top level is assembled.
    bool EnclosingAssembled() const { return levels_.back() != 0; }
    IfStack& Levels() { return levels_; }

private:
    HeapCharger& heap_;
    IfStack levels_;
    bool assembling_ = true, assembling_next_ = true;
};

}  // namespace tvx
