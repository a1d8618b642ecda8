#include <gtest/gtest.h>

#include <vector>

#include "objfmt/bit_reader.h"
#include "objfmt/bit_writer.h"

using namespace objfmt;

TEST(BitWriter, FirstBitIsBit7OfFirstByte) {
    VectorSink sink;
    BitWriter w(sink);
    w.Put(1, 1);
    w.Put(7, 0);
    w.Put(3, 0b101);
    w.Put(10, 0x3FF);
    EXPECT_FALSE(w.AtByteBoundary());
    w.Flush();
    // 1 0000000 | 101 11111 | 11111 000 (zero fill)
    EXPECT_EQ(sink.bytes, (std::vector<uint8_t>{0x80, 0xBF, 0xF8}));
}

TEST(BitWriter, FlushWithoutPendingBitsWritesNothing) {
    VectorSink sink;
    BitWriter w(sink);
    w.Flush();
    w.Put(8, 0xA5);
    w.Flush();
    EXPECT_EQ(sink.bytes, (std::vector<uint8_t>{0xA5}));
}

TEST(BitReader, ReadsFieldsMostSignificantFirstAndReportsTheEnd) {
    std::vector<uint8_t> bytes{0x80, 0xBF, 0xF8};
    BitReader r(bytes);
    uint16_t v;
    ASSERT_TRUE(r.Get(1, v));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(r.Get(7, v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(r.Tell(), 1u);
    ASSERT_TRUE(r.Get(3, v));
    EXPECT_EQ(v, 0b101);
    ASSERT_TRUE(r.Get(10, v));
    EXPECT_EQ(v, 0x3FF);
    r.DiscardRest();
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.Get(1, v));
}

TEST(BitReader, SeekReturnsToAByteBoundary) {
    std::vector<uint8_t> bytes{0x12, 0x34, 0x56};
    BitReader r(bytes);
    uint16_t v;
    ASSERT_TRUE(r.Get(12, v));
    r.Seek(1);
    ASSERT_TRUE(r.Get(16, v));
    EXPECT_EQ(v, 0x3456);
    r.Seek(99);
    EXPECT_TRUE(r.AtEnd());
}
