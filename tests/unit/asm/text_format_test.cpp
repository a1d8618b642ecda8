// Numbers as the outputs write them: a base, a fixed width, and the digits
// cut to that width.
#include <gtest/gtest.h>

#include "asm/text_format.h"

namespace tvx::testing {
namespace {

TEST(TextFormat, FormatNumber) {
    EXPECT_EQ(FormatNumber(0, 16, 0), "0");
    EXPECT_EQ(FormatNumber(0x5A, 16, 4), "005A");
    EXPECT_EQ(FormatNumber(255, 10, 0), "255");
    EXPECT_EQ(FormatNumber(0x1A3, 16, 2), "A3");
    EXPECT_EQ(FormatNumber(0x12345, 16, 0), "2345");
    EXPECT_EQ(FormatNumber(5, 2, 0), "101");
}

}  // namespace
}  // namespace tvx::testing
