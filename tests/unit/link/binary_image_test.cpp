// The binary image (-b): the HEX file's bytes at their addresses from the lowest
// to the highest, gaps filled (-p), limited to a range (-r), or as a PRG file;
// bytes that overlap, wrap past 0xFFFF or leave the range are errors.
#include "link_test_support.h"

namespace tvk_test {
namespace {

// Bytes as a string, the way the files are read back.
std::string Bytes(std::initializer_list<int> parts) {
    std::string s;
    for (int b : parts) s.push_back(char(b));
    return s;
}
std::string Fill(size_t n, int byte) { return std::string(n, char(byte)); }

class BinaryImageTest : public LinkerTest {
protected:
    // One module with bytes in all four segments: ASEG 0200-0201; CSEG of 4
    // bytes, the third never loaded; one DSEG byte; two COMMON bytes. With
    // -c 210 the CSEG is 0210-0213, DSEG 0214 and COMMON 0215-0216.
    void WriteMain() {
        RelBuilder rel;
        rel.Module("MAIN", 4, 1)
            .Bytes({0xA9, 0x05})
            .Org(AddressType::CodeRelative, 3)
            .Bytes({0x60})
            .Org(AddressType::Absolute, 0x200)
            .Bytes({0x01, 0x02})
            .Org(AddressType::DataRelative, 0)
            .Bytes({0x44})
            .Common("BLK", 2)
            .Org(AddressType::CommonRelative, 0)
            .Bytes({0x07, 0x08})
            .End();
        WriteFile("m.rel", rel.File());
    }
};

struct ImageCase {
    const char* command;
    const char* file;
    std::string bytes;
};

TEST_F(BinaryImageTest, TheImageHoldsTheHexBytesAtTheirAddresses) {
    const std::string aseg = Bytes({0x01, 0x02}), cseg = Bytes({0xA9, 0x05, 0xFF, 0x60}),
                      rest = Bytes({0x44, 0x07, 0x08});
    const ImageCase cases[] = {
        {"m -c 210 -b", "m.bin", aseg + Fill(14, 0xFF) + cseg + rest},
        {"m -c0x210 -nh -ns -bout", "out.bin", aseg + Fill(14, 0xFF) + cseg + rest},
        {"m -c 210 -b rom.PRG -p 0", "rom.PRG",
         Bytes({0x00, 0x02}) + aseg + Fill(14, 0) + Bytes({0xA9, 0x05, 0x00, 0x60}) + rest},
        {"m -c 210 -b x -r 1F0:218 -p EA", "x.bin",
         Fill(16, 0xEA) + aseg + Fill(14, 0xEA) + Bytes({0xA9, 0x05, 0xEA, 0x60}) + rest + Fill(2, 0xEA)},
        {"m -c 210 -b x.prg -r $1FF -p 1ABh", "x.prg", Bytes({0xFF, 0x01, 0xAB}) + aseg + Fill(14, 0xAB) +
                                                          Bytes({0xA9, 0x05, 0xAB, 0x60}) + rest},
        {"m -c 210 -b -na -no", "m.bin", cseg + Bytes({0x44})},
        {"m -c 210 -b -na -nc -nd", "m.bin", Bytes({0x07, 0x08})},
        {"m -c 210 -b -r :216", "m.bin", aseg + Fill(14, 0xFF) + cseg + rest},
    };
    WriteMain();
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(link(c.command), 0) << err;
        EXPECT_EQ(ReadFile(c.file), c.bytes);
        EXPECT_NE(out.find(crlf(std::string("Writing ") + c.file + "\n")), std::string::npos) << out;
    }
}

TEST_F(BinaryImageTest, AnImageWithoutBytes) {
    RelBuilder rel;
    rel.Module("EMPTY").End();
    WriteFile("e.rel", rel.File());
    const ImageCase cases[] = {
        {"e -b", "e.bin", ""},
        {"e -b e.prg", "e.prg", Bytes({0, 0})},
        {"e -b e.prg -r 0x1000", "e.prg", Bytes({0x00, 0x10})},
        {"e -b -r FFFC:FFFF", "e.bin", Fill(4, 0xFF)},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(link(c.command), 0) << err;
        EXPECT_EQ(ReadFile(c.file), c.bytes);
    }
}

struct ImageErrorCase {
    const char* command;
    const char* error;
};

TEST_F(BinaryImageTest, OverlapsWrapsAndBytesOutsideTheRangeAreErrors) {
    const ImageErrorCase cases[] = {
        {"m -c 200 -b", "\nWarning 8 -- ASEG and CSEG areas overlap\n"
                        "\nError 18 -- ASEG and CSEG bytes overlap at 0x0200 in the image\n"},
        {"m -c 210 -b -r 201:FFFF", "\nError 19 -- ASEG byte at 0x0200 is outside the image range\n"},
        {"m -c 210 -b -r 200:212", "\nError 19 -- CSEG byte at 0x0213 is outside the image range\n"},
        {"m -c 210 -b -r :215", "\nError 19 -- COMMON byte at 0x0216 is outside the image range\n"},
        {"m -c 210 -m -b m.map", "\nError 2 -- Cannot open:  m.map\n"},  // no output replaces another
        {"m -c 210 -b m.rel", "\nError 2 -- Cannot open:  m.rel\n"},
    };
    WriteMain();
    const size_t rel_size = ReadFile("m.rel").size();
    for (const ImageErrorCase& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(link(c.command), 1);
        EXPECT_EQ(err, crlf(c.error));
        EXPECT_FALSE(exists("m.bin"));
        EXPECT_FALSE(exists("m.hex"));  // the HEX file, not finished when the run ended, is removed
        EXPECT_EQ(ReadFile("m.rel").size(), rel_size);
    }
}

TEST_F(BinaryImageTest, BytesThatWrapPastFFFFAreError17) {
    RelBuilder rel;
    rel.Module("TOP").Org(AddressType::Absolute, 0xFFFE).Bytes({1, 2, 3}).End();
    WriteFile("t.rel", rel.File());
    EXPECT_EQ(link("t -nh"), 0);  // without an image nothing changes
    EXPECT_EQ(link("t -b"), 1);
    EXPECT_EQ(err, crlf("\nError 17 -- ASEG does not fit below 0x10000\n"));
    EXPECT_FALSE(exists("t.bin"));
}

TEST_F(BinaryImageTest, ARangeThatEndsBeforeItStartsIsAUsageError) {
    WriteMain();
    EXPECT_EQ(link("m -b -r 300:2FF"), 1);
    EXPECT_NE(err.find("Usage:"), std::string::npos);
}

}  // namespace
}  // namespace tvk_test
