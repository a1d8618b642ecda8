// Whole links: HEX records, map, symbol and cross-reference files of small programs.
#include "link_test_support.h"

namespace tvk_test {
namespace {

constexpr const char* kBanner = "\nTalvane Linker\nUniversal cross linker for PC-DOS v2.0 (TVK v2.02L)\n\n";

class LinkTest : public LinkerTest {
protected:
    // MAIN: JSR PUTC (external chain), JMP START, with a DSEG of 2 bytes; IO: PUTC: RTS.
    void WriteProgram() {
        // The program size of 6 is the four plain bytes of line one plus the relocatable word of
        // two.
        RelBuilder main;
        main.w.NameItem(LinkItemCode::ProgramName, "MAIN");
        main.w.NameItem(LinkItemCode::EntrySymbol, "START");
        main.w.AddressItem(LinkItemCode::DefineDataSize, AddressType::Absolute, 2);
        main.w.AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative, 6);
        // The zero operand at offset 1 is the whole PUTC chain: the zero ends it, and the linker
        // puts PUTC's address there, so 20 00 00 becomes 20 06 00.
        main.Bytes({0x20, 0x00, 0x00, 0x4C});
        main.w.RelocatableWord(AddressType::CodeRelative, 0x0000);
        main.Chain("PUTC", AddressType::CodeRelative, 1);
        main.w.AddressNameItem(LinkItemCode::DefineEntryPoint, AddressType::CodeRelative, 0, "START");
        // The start address is 3, not START's 0, so the HEX end record shows which of the two was
        // taken.
        main.End(AddressType::CodeRelative, 3);
        WriteFile("main.rel", main.File());
        RelBuilder io;
        io.Module("IO", 1).Entry("PUTC", AddressType::CodeRelative, 0).Bytes({0x60}).End();
        WriteFile("io.rel", io.File());
    }
};

TEST_F(LinkTest, ProgramWithExternalChainWritesHexMapSymbolAndCrossReference) {
    WriteProgram();
    ASSERT_EQ(link("main io -m -x"), 0) << err;
    EXPECT_EQ(err, "");
    // IO's one byte follows MAIN's six, which makes CSEG 7 bytes long and puts DSEG at 0x0007.
    const std::string summary =
        "\nSegments used:\n\n"
        "\t CSEG  base: 0x0000  size: 0x0007\n"
        "\t DSEG  base: 0x0007  size: 0x0002\n";
    EXPECT_EQ(out, crlf(std::string(kBanner) + "Reading main.rel\nReading io.rel\nWriting main.map\n" + summary +
                        "\nReading files for pass 2\nWriting main.xrf\nWriting main.hex\nWriting main.sym\n"));
    // The end record carries the start address: 00+00+03+01 is 04, and FC brings the sum to zero.
    EXPECT_EQ(ReadFile("main.hex"),
              HexRecord(0x0000, {0x20, 0x06, 0x00, 0x4C, 0x00, 0x00}) + HexRecord(0x0006, {0x60}) +
                  ":00000301FC\r\n");
    EXPECT_EQ(ReadFile("main.map"),
              crlf(summary + "\n\nModules:\n\n"
                             "\tModule:\tMAIN\t CSEG  base: 0x0000  size: 0x0006\n"
                             "\t\t\t DSEG  base: 0x0007  size: 0x0002\n\n"
                             "\tModule:\tIO\t CSEG  base: 0x0006  size: 0x0001\n\n\n"
                             "Labels:\n\n"
                             "\tPUTC\t0x0006\t\tSTART\t0x0000\t\n\n\n"));
    // Module lines have FFFF for a value and the top bit set in the first letter, so M, 4D,
    // becomes CD. The literal is split because the A would otherwise be read as one more hex digit
    // of the escape.
    EXPECT_EQ(ReadFile("main.sym"), crlf("FFFF \xCD" "AIN\n0000 START\nFFFF \xC9O\n0006 PUTC\n"));
    // IO has no DSEG, yet its line shows 0009, the end of MAIN's two bytes at 0007. The g line
    // gives the address of the chain head, the G lines the value of a label.
    EXPECT_EQ(ReadFile("main.xrf"), crlf("M MAIN\t0000\t0007\ng PUTC\t0001\nG START\t0000\n"
                                         "M IO\t0006\t0009\nG PUTC\t0006\n"));
}

}  // namespace
}  // namespace tvk_test
