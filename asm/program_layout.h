// The program as its directives lay it out: where each segment's location
// counter stands while another segment is current, the code and data sizes,
// whether the program is still absolute, and the start address END gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tvx {

enum class Segment : uint8_t { ASEG = 0, CSEG = 1, DSEG = 2 };

class ProgramLayout {
public:
    // Leaves a segment at a location, which it takes up again when it is
    // chosen next; the low 16 bits of the location count for its size.
    void LeaveSegment(Segment from, int32_t location);
    // Where a segment's location counter stands while it is not current.
    int32_t Origin(Segment s) const { return origins_[static_cast<size_t>(s)]; }

    // The sizes of the code and data segments: the highest location either reached.
    int32_t CodeSize() const { return code_size_; }
    int32_t DataSize() const { return data_size_; }

    // A segment other than ASEG, or an external name, makes the program relocatable.
    void MakeRelocatable() { absolute_ = false; }
    bool Absolute() const { return absolute_; }

    void SetStart(uint16_t value, uint16_t flags) {
        start_value_ = value;
        start_flags_ = flags;
    }
    uint16_t StartValue() const { return start_value_; }
    uint16_t StartFlags() const { return start_flags_; }

    // At the end of the first pass the current segment's location counts for
    // its size, and every segment starts at 0 again; sizes, start and
    // relocatability stay for the second pass.
    void StartSecondPass(Segment current, int32_t location);

private:
    std::array<int32_t, 3> origins_{};
    int32_t code_size_ = 0, data_size_ = 0;
    bool absolute_ = true;
    uint16_t start_value_ = 0, start_flags_ = 0;
};

}  // namespace tvx
