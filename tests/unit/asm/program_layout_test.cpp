// The program layout the segment directives build: origins kept while a
// segment is not current, the sizes, and the start of the second pass.
#include <gtest/gtest.h>

#include "asm/program_layout.h"

namespace tvx::testing {
namespace {

TEST(ProgramLayout, ASegmentResumesWhereItWasLeftAndItsSizeIsTheHighestLocation) {
    ProgramLayout layout;
    layout.LeaveSegment(Segment::CSEG, 0x20);
    layout.LeaveSegment(Segment::DSEG, 0x08);
    layout.LeaveSegment(Segment::CSEG, 0x10);  // ORG moved it back: the size stays
    layout.LeaveSegment(Segment::ASEG, 0x9000);
    EXPECT_EQ(layout.Origin(Segment::CSEG), 0x10);
    EXPECT_EQ(layout.Origin(Segment::DSEG), 0x08);
    EXPECT_EQ(layout.Origin(Segment::ASEG), 0x9000);
    EXPECT_EQ(layout.CodeSize(), 0x20);
    EXPECT_EQ(layout.DataSize(), 0x08);
    // A location past 64K counts by its low 16 bits, but is resumed whole.
    layout.LeaveSegment(Segment::DSEG, 0x10004);
    EXPECT_EQ(layout.DataSize(), 0x08);
    EXPECT_EQ(layout.Origin(Segment::DSEG), 0x10004);
}

TEST(ProgramLayout, TheSecondPassCountsTheCurrentSegmentAndStartsEverySegmentAtZero) {
    ProgramLayout layout;
    layout.LeaveSegment(Segment::CSEG, 0x40);
    layout.MakeRelocatable();
    layout.SetStart(0x1234, 0x0100);
    layout.StartSecondPass(Segment::DSEG, 0x33);
    EXPECT_EQ(layout.CodeSize(), 0x40);
    EXPECT_EQ(layout.DataSize(), 0x33);
    for (Segment s : {Segment::ASEG, Segment::CSEG, Segment::DSEG}) EXPECT_EQ(layout.Origin(s), 0);
    EXPECT_FALSE(layout.Absolute());
    EXPECT_EQ(layout.StartValue(), 0x1234);
    EXPECT_EQ(layout.StartFlags(), 0x0100);
}

}  // namespace
}  // namespace tvx::testing
