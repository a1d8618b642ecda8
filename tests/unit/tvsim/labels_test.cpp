// The label files of tvdump --labels in each layout, and label+offset.
#include <gtest/gtest.h>

#include "tvsim/labels.h"

namespace {

// Checks how label text becomes names for addresses. Each test hands text and a heap budget to
// Read, which returns 0 or the number of the first bad line; the tests that look labels up call
// Finish in between. Table and budget are made anew for each text, so nothing carries over.
TEST(LabelTable, ReadsEveryLayoutTvdumpWrites) {
    // The three layouts as docs/tvdump.md shows them, with CR LF and LF line ends.
    const char* files[] = {
        "al C:0222 .LOOP\r\nal C:0300 .DONE\r\n",
        "LOOP = $0222\n; left out, the name is defined above: LOOP = $0225\nDONE = $0300\n",
        "FFFF \xCD\x41IN\r\n0222 LOOP\r\n0300 DONE\r\n",  // \xCD: M with bit 7
    };
    for (const char* text : files) {
        host::HeapBudget heap;
        tvsim::LabelTable labels;
        ASSERT_EQ(labels.Read(text, heap), 0u) << text;
        labels.Finish(heap);
        // The second text's comment line and the third's FFFF line add no label.
        ASSERT_EQ(labels.labels().size(), 2u) << text;
        EXPECT_EQ(labels.Find("LOOP").addresses, std::vector<uint16_t>{0x222});
        EXPECT_EQ(labels.Find("DONE").addresses, std::vector<uint16_t>{0x300});
    }
}

TEST(LabelTable, ReportsTheFirstLineThatIsNoLabel) {
    // Lines count from 1, blank ones included, so two empty lines before a bad one give 3; 0 means
    // the whole text was read.
    const std::pair<const char*, size_t> cases[] = {
        {"LOOP = $0222\nLOOP = 0222\n", 2}, {"al C:0222 LOOP\n", 1},   {"0222\n", 1},
        {"\n\nal C:12345 .X\n", 3},         {"FFFF MAIN\n", 0},        {"022 LOOP\n", 1},
        {"LOOP = $0222 extra\n", 1},        {"  \t\r\n", 0},           {"al 0222 .LOOP\n", 0},
    };
    for (const auto& [text, line] : cases) {
        host::HeapBudget heap;
        tvsim::LabelTable labels;
        EXPECT_EQ(labels.Read(text, heap), line) << text;
    }
}

TEST(LabelTable, NamesAddressesAsLabelPlusOffset) {
    host::HeapBudget heap;
    tvsim::LabelTable labels;
    ASSERT_EQ(labels.Read("al C:0222 .LOOP\nal C:0222 .AGAIN\nal C:0300 .DONE\nal C:FFF0 .TOP\n", heap), 0u);
    labels.Finish(heap);
    EXPECT_EQ(labels.NameOf(0x0222), "LOOP");  // the first read of two at one address
    EXPECT_EQ(labels.NameOf(0x0225), "LOOP+3");
    // Offsets are decimal: $02FF - $0222 = $DD = 221.
    EXPECT_EQ(labels.NameOf(0x02FF), "LOOP+221");
    EXPECT_EQ(labels.NameOf(0x0300), "DONE");
    // 255 is the largest offset still named; $0400 would need 256.
    EXPECT_EQ(labels.NameOf(0x03FF), "DONE+255");
    EXPECT_EQ(labels.NameOf(0x0400), "");        // beyond the nearby distance
    // No label lies at or below this address.
    EXPECT_EQ(labels.NameOf(0x0221), "");
    EXPECT_EQ(labels.NameOf(0xFFFF), "TOP+15");
    EXPECT_EQ(labels.Describe(0x0223), "$0223 (LOOP+1)");
    EXPECT_EQ(labels.Describe(0x0100), "$0100");
    // Lookup ignores case but needs the whole name.
    EXPECT_EQ(labels.Find("again").addresses, std::vector<uint16_t>{0x222});
    EXPECT_TRUE(labels.Find("LOO").addresses.empty());
}

TEST(LabelTable, ChargesTheBudget) {
    host::HeapBudget heap(1000);
    tvsim::LabelTable labels;
    std::string text;
    for (int i = 0; i < 100; ++i) text += "LABEL" + std::to_string(i) + " = $0200\n";
    // Read itself must throw, before Finish is reached.
    EXPECT_THROW(labels.Read(text, heap), host::HeapExhausted);
}

}  // namespace
