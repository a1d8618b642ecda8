#include <gtest/gtest.h>

#include <vector>

#include "objfmt/bit_reader.h"
#include "objfmt/bit_writer.h"

using namespace objfmt;

TEST(BitWriter, FirstBitIsBit7OfFirstByte) {
    VectorSink sink;
    BitWriter w(sink);
    w.put(1, 1);
    w.put(7, 0);
    w.put(3, 0b101);
    w.put(10, 0x3FF);
    EXPECT_FALSE(w.at_byte_boundary());
    w.flush();
    // 1 0000000 | 101 11111 | 11111 000 (zero fill)
    EXPECT_EQ(sink.bytes, (std::vector<uint8_t>{0x80, 0xBF, 0xF8}));
}

TEST(BitWriter, FlushWithoutPendingBitsWritesNothing) {
    VectorSink sink;
    BitWriter w(sink);
    w.flush();
    w.put(8, 0xA5);
    w.flush();
    EXPECT_EQ(sink.bytes, (std::vector<uint8_t>{0xA5}));
}

TEST(BitReader, ReadsFieldsMostSignificantFirstAndReportsTheEnd) {
    std::vector<uint8_t> bytes{0x80, 0xBF, 0xF8};
    BitReader r(bytes);
    uint16_t v;
    ASSERT_TRUE(r.get(1, v));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(r.get(7, v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(r.tell(), 1u);
    ASSERT_TRUE(r.get(3, v));
    EXPECT_EQ(v, 0b101);
    ASSERT_TRUE(r.get(10, v));
    EXPECT_EQ(v, 0x3FF);
    r.discard_rest();
    EXPECT_TRUE(r.at_end());
    EXPECT_FALSE(r.get(1, v));
}

TEST(BitReader, SeekReturnsToAByteBoundary) {
    std::vector<uint8_t> bytes{0x12, 0x34, 0x56};
    BitReader r(bytes);
    uint16_t v;
    ASSERT_TRUE(r.get(12, v));
    r.seek(1);
    ASSERT_TRUE(r.get(16, v));
    EXPECT_EQ(v, 0x3456);
    r.seek(99);
    EXPECT_TRUE(r.at_end());
}
