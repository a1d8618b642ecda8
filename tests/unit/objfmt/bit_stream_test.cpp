/*
 * Packs bit fields with BitWriter and takes them apart with BitReader, holding both to one layout:
 * the first bit is the top bit of the first byte. The writer passes bytes to a VectorSink and
 * needs a Flush to push out a last partial byte. The reader keeps a bit position that Get and
 * GetWide advance, while Seek and Tell count in bytes. The last test compares the reader with a
 * plain bit-by-bit model.
 */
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

// Flush adds no fill byte on a new writer or after a whole byte; otherwise the result would be 00
// A5 00.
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
    // Only 21 of the 24 bits are read; without this the three fill bits would still count as input
    // and the last Get would succeed.
    r.DiscardRest();
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.Get(1, v));
}

TEST(BitReader, SeekReturnsToAByteBoundary) {
    std::vector<uint8_t> bytes{0x12, 0x34, 0x56};
    BitReader r(bytes);
    uint16_t v;
    ASSERT_TRUE(r.Get(12, v));
    // Twelve bits end in the middle of byte 1, so Seek must also drop the half-read byte: the next
    // field is 34 56, not one starting with the leftover 4.
    r.Seek(1);
    ASSERT_TRUE(r.Get(16, v));
    EXPECT_EQ(v, 0x3456);
    r.Seek(99);
    EXPECT_TRUE(r.AtEnd());
}

// Fields of every width at every bit offset, near the start and across the
// buffer's last bytes, read as a reader that takes one bit at a time reads
// them; a field past the end fails and leaves the reader at the end.
TEST(BitReader, FieldsOfEveryWidthAtEveryOffsetAsBitByBit) {
    std::vector<uint8_t> bytes(23);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(0x9D * (i + 1) ^ (i << 5));
    auto bit = [&](uint64_t b) { return uint64_t(bytes[b / 8] >> (7 - b % 8)) & 1; };
    const uint64_t total = bytes.size() * 8;
    for (uint64_t start = 0; start < total; ++start) {
        // A field of 57 bits starting 7 bits into a byte spans exactly 64 bits.
        for (unsigned n = 1; n <= 57; ++n) {
            BitReader r(bytes);
            uint64_t skip = start, got;
            while (skip > 0) {
                unsigned step = unsigned(skip > 57 ? 57 : skip);
                ASSERT_TRUE(r.GetWide(step, got));
                skip -= step;
            }
            // With 184 bits in all, start 180 fits n = 4 but not n = 5.
            bool fits = start + n <= total;
            uint64_t want = 0;
            for (uint64_t b = start; fits && b < start + n; ++b) want = (want << 1) | bit(b);
            if (n <= 16) {
                uint16_t v = 0;
                // Get works on a copy so that GetWide below starts from the same bit.
                BitReader copy = r;
                ASSERT_EQ(copy.Get(n, v), fits) << start << " " << n;
                if (fits) EXPECT_EQ(v, want) << start << " " << n;
                else EXPECT_TRUE(copy.AtEnd());
            }
            ASSERT_EQ(r.GetWide(n, got), fits) << start << " " << n;
            if (fits) {
                EXPECT_EQ(got, want) << start << " " << n;
                // Tell rounds up: after 9 bits it is (9 + 7) / 8 = 2.
                EXPECT_EQ(r.Tell(), (start + n + 7) / 8);
                EXPECT_EQ(r.AtEnd(), start + n == total);
            } else {
                EXPECT_TRUE(r.AtEnd());
                EXPECT_EQ(r.Tell(), bytes.size());
            }
        }
    }
}
