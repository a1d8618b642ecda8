/*
 * Saves a segment's location on leaving it and raises the code or data size to match.
 */
#include "asm/program_layout.h"

namespace tvx {

void ProgramLayout::LeaveSegment(Segment from, int32_t location) {
    origins_[static_cast<size_t>(from)] = location;
    // A location of 0x10005 counts as 5 here.
    const int32_t reached = location & 0xFFFF;
    if (from == Segment::CSEG && reached > code_size_) code_size_ = reached;
    if (from == Segment::DSEG && reached > data_size_) data_size_ = reached;
}

void ProgramLayout::StartSecondPass(Segment current, int32_t location) {
    // Comes before the clearing because it stores an origin.
    LeaveSegment(current, location);
    origins_ = {};
}

}  // namespace tvx
