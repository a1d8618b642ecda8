// The dotted directives .ALIGN, .ASSERT and .INCBIN: bytes placed and errors
// reported, line by line, with the data files they read beside the source.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "asm_harness.h"

namespace tvx::testing {
namespace {

struct Case {
    const char* source;
    const char* bytes;
    std::vector<std::string> errors;
};

// Assembles a source as an absolute program with -r beside data.bin
// ("ABCDEFGH"), big.bin (65,537 bytes), full.bin (65,536 bytes) and a folder
// sub/, and compares the bytes placed and the error numbers.
void check(const Case& c, const std::vector<std::string>& options = {"-r"}) {
    AsmFolder folder;
    folder.Write("data.bin", std::string_view("ABCDEFGH"));
    folder.Write("big.bin", std::string(65537, 'x'));
    folder.Write("full.bin", std::string(65536, 'y'));
    std::filesystem::create_directory(folder.folder() / "sub");
    folder.Write("t.asm", std::string(c.source) + "\n");
    RunResult r = folder.run("t.asm", options);
    EXPECT_EQ(hex(placed_bytes(folder.Read("t.rel"))), c.bytes) << c.source;
    EXPECT_EQ(errors_of(r.out), c.errors) << c.source << "\n" << r.out;
}

TEST(DottedDirectives, AlignMovesToTheBoundaryOrFillsTheGap) {
    const Case cases[] = {
        {"\tORG 1001h\n\t.ALIGN 16\n\tDW $", "10 10", {}},
        {"\tORG 1000h\n\t.ALIGN 16\n\tDW $", "00 10", {}},
        {"\tORG 1001h\n\t.align 4,0EAh\n\tDW $", "EA EA EA 04 10", {}},
        {"\tORG 1001h\n\t.Align 2,-1\n\tDW $", "FF 02 10", {}},
        {"\tORG 7001h\n\t.ALIGN 8000h\n\tDW $", "00 80", {}},
        {"\tORG 1\n\t.ALIGN 1\n\tDW $", "01 00", {}},
        {"N\tEQU 8\n\tORG 1\n\t.ALIGN N\n\tDW $", "08 00", {}},
        // The label takes the value before the gap, as a label of DS does.
        {"\tORG 1001h\nT:\t.ALIGN 4,0\n\tDW T", "00 00 00 01 10", {}},
        {"\tORG 1\n\t.ALIGN 3\n\tDW $", "01 00", {"8"}},
        {"\tORG 1\n\t.ALIGN 0\n\tDW $", "01 00", {"8"}},
        {"\tORG 1\n\t.ALIGN 131072\n\tDW $", "01 00", {"8"}},
        {"\tORG 1\n\t.ALIGN 2,256\n\tDW $", "01 00", {"8"}},
        {"\t.ALIGN", "", {"6"}},
        {"\t.ALIGN 2,", "", {"6"}},
        {"\tCSEG\n\t.ALIGN 2", "", {"31"}},
        {"\tDSEG\n\t.ALIGN 1", "", {"31"}},
        {"\tCSEG\nL:\t.ALIGN L", "", {"10"}},
        {"\tORG 1\n\t.ALIGN 2,FWD\nFWD\tEQU 1", "01", {}},
    };
    for (const Case& c : cases) check(c);
}

TEST(DottedDirectives, AssertChecksInTheSecondPass) {
    const Case cases[] = {
        {"\t.ASSERT 1", "", {}},
        {"\t.assert 0", "", {"32"}},
        {"\t.ASSERT 0,'table crosses a page'", "", {"32"}},
        {"\t.ASSERT 2-2,\"x\"", "", {"32"}},
        // A later label has its value in the second pass.
        {"\t.ASSERT E-S == 2\nS:\tNOP\n\tNOP\nE:", "EA EA", {}},
        {"\t.ASSERT E-S == 3,'size'\nS:\tNOP\n\tNOP\nE:", "EA EA", {"32"}},
        // Two addresses of one relocatable segment differ by a number; one alone is the linker's.
        {"\tCSEG\nS:\tNOP\nE:\t.ASSERT E-S == 1", "EA", {}},
        {"\tCSEG\nS:\tNOP\n\t.ASSERT S", "EA", {"33"}},
        {"\tEXTRN EX\n\t.ASSERT EX", "", {"33"}},
        {"\t.ASSERT NOWHERE", "", {"12"}},
        {"\t.ASSERT", "", {"6"}},
        {"\t.ASSERT 1,", "", {"6"}},
        {"\t.ASSERT 1,'a' 2", "", {"4"}},
    };
    for (const Case& c : cases) check(c);
}

// The message lines of .ASSERT and .INCBIN carry the message and the file name.
TEST(DottedDirectives, MessagesNameTheMessageAndTheFile) {
    AsmFolder folder;
    folder.Write("t.asm", std::string_view("\t.ASSERT 0,'table crosses a page'\n\t.ASSERT 0\n\t.INCBIN 'none.bin'\n"));
    RunResult r = folder.run("t.asm", {"-r"});
    EXPECT_NE(r.out.find("Line 1: Error 32:  Assertion failed - table crosses a page\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Line 2: Error 32:  Assertion failed\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Line 3: Error 34:  Cannot read the .INCBIN file - none.bin\r\n"), std::string::npos) << r.out;
}

TEST(DottedDirectives, IncbinPlacesTheBytesOfAFile) {
    const Case cases[] = {
        {"\t.INCBIN 'data.bin'", "41 42 43 44 45 46 47 48", {}},
        {"\t.incbin \"data.bin\",2", "43 44 45 46 47 48", {}},
        {"\t.INCBIN 'data.bin',2,3", "43 44 45", {}},
        {"\t.INCBIN 'data.bin',8", "", {}},
        {"\t.INCBIN 'data.bin',0,0", "", {}},
        {"\t.INCBIN 'data.bin',9", "", {"8"}},
        {"\t.INCBIN 'data.bin',7,2", "", {"8"}},
        {"\t.INCBIN 'data.bin',-1", "", {"8"}},
        {"\t.INCBIN 'data.bin',0,65537", "", {"8"}},
        {"\t.INCBIN 'big.bin'", "", {"8"}},  // more than the address space
        {"\t.INCBIN 'full.bin',65535", "79", {}},
        {"\t.INCBIN 'none.bin'", "", {"34"}},
        {"\t.INCBIN 'sub'", "", {"34"}},  // not a regular file
        {"\t.INCBIN ''", "", {"16"}},
        {"\t.INCBIN data.bin", "", {"6"}},
        {"\t.INCBIN 'data.bin' 2", "43 44 45 46 47 48", {"7"}},
        // In a relocatable segment the bytes are absolute data at the segment's place.
        {"\tCSEG\n\tNOP\n\t.INCBIN 'data.bin',0,2\nE:\t.ASSERT E == 3", "EA 41 42", {"33"}},
        {"\tCSEG\nL:\t.INCBIN 'data.bin',L", "", {"10"}},
        {"L:\t.INCBIN 'data.bin',1,1\n\tDW L,$", "42 00 00 01 00", {}},
        // A false IF skips the line, and the file is never looked for.
        {"\tIF 0\n\t.INCBIN 'none.bin'\n\tENDIF", "", {}},
    };
    for (const Case& c : cases) check(c);
}

// Words that are legal names today stay names, and "." before another word or
// alone is still the punctuation no statement takes (error 5).
TEST(DottedDirectives, OldNamesStayNamesAndOtherDotsStayErrors) {
    const Case cases[] = {
        {"ALIGN\tEQU 2\nASSERT:\tDB ALIGN,ASSERT\nINCBIN\tMACRO\n\tDB 7\n\tENDM\n\tINCBIN", "02 00 07", {}},
        {"\t.FOO 1", "", {"5"}},
        {"\t. ALIGN 2", "", {"5"}},
        {"\t.ALIGNED 2", "", {"5"}},
        {"\tDB 1.ALIGN", "01", {"7", "6"}},
        // In a macro body "." starts a value reference; "\." is the literal dot.
        {"M\tMACRO N\n\t\\.ALIGN #N#,0\n\tENDM\n\tORG 1\n\tM 4\n\tDW $", "00 00 00 04 00", {}},
    };
    for (const Case& c : cases) check(c);
}

// .CPU chooses the profile from its line on, -m for the whole run; each pass
// starts with -m's profile (W65C02S without it). An opcode the profile lacks
// is error 30 and keeps its bytes, so that the sizes stay those of the first pass.
TEST(DottedDirectives, CpuAndMChooseTheProfile) {
    const Case cases[] = {
        {"\t.CPU 6502\n\tSTZ $12", "64 12", {"30"}},
        {"\t.CPU 6502\n\tNOP\n\t.CPU W65C02S\n\tSTZ $12", "EA 64 12", {}},
        {"\t.cpu r65c02\n\tRMB 1,$12\n\tWAI", "17 12 CB", {"30"}},
        {"\t.CPU 65C02\n\tLDA ($12)\n\tBBR 0,$12,*", "B2 12 0F 12 FD", {"30"}},
        {"\tSTZ $12\n\t.CPU 6502", "64 12", {}},
        {"\t.CPU Z80\n\tWAI", "CB", {"6"}},
        {"\t.CPU", "", {"6"}},
        {"\t.CPU 6502 X", "", {"4"}},
        {"CPU\tEQU 1\n\tDB CPU", "01", {}},
        {"M\tMACRO\n\t\\.CPU 6502\n\tENDM\n\tM\n\tSTZ $12", "64 12", {"30"}},
    };
    for (const Case& c : cases) check(c);
    check({"\tSTZ $12\n\tROR A", "64 12 6A", {"30"}}, {"-r", "-m", "6502"});
    check({"\tWAI\n\t.CPU W65C02S\n\tSTP", "CB DB", {"30"}}, {"-r", "-mr65c02"});
    check({"\tWAI", "CB", {}}, {"-r", "-m", "W65C02S"});
}

TEST(DottedDirectives, AnUnknownProfileOfMIsAUsageError) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-m", "Z80"}, {"-m"}, {"-nm", "6502"}, {"-mz80"}}) {
        AsmFolder folder;
        folder.Write("t.asm", std::string_view("\tNOP\n"));
        RunResult r = folder.run("t.asm", options);
        EXPECT_EQ(r.status, 255) << options[0];
        EXPECT_NE(r.err.find("Usage:"), std::string::npos) << r.err;
        EXPECT_FALSE(folder.exists("t.hex"));
    }
}

// .INCBIN finds its file as INCLUDE does: beside the including file, then in
// the -i folders; the make rule of -d lists it.
TEST(DottedDirectives, IncbinSearchesLikeIncludeAndIsInTheMakeRule) {
    AsmFolder folder;
    for (const char* sub : {"src", "inc"}) std::filesystem::create_directory(folder.folder() / sub);
    folder.Write("src/near.bin", std::string_view("N"));
    folder.Write("inc/far.bin", std::string_view("F"));
    folder.Write("src/t.asm", std::string_view("\t.INCBIN 'near.bin'\n\t.INCBIN 'far.bin'\n"));
    RunResult r = folder.run("src/t.asm", {"-r", "-i", folder.path("inc"), "-d"});
    EXPECT_EQ(errors_of(r.out), std::vector<std::string>{}) << r.out;
    EXPECT_EQ(hex(placed_bytes(folder.Read("src/t.rel"))), "4E 46");
    const std::string text = folder.ReadText("src/t.d");
    EXPECT_NE(text.find("src/near.bin"), std::string::npos) << text;
    EXPECT_NE(text.find("inc/far.bin"), std::string::npos) << text;
}

// The bytes are listed as DB lists its bytes, a row at a time.
TEST(DottedDirectives, IncbinIsListedLikeDb) {
    AsmFolder folder;
    folder.Write("data.bin", std::string_view("ABCDEFGH"));
    folder.Write("t.asm", std::string_view("\t.INCBIN 'data.bin'\n\tDB 'ABCDEFGH'\n"));
    folder.run("t.asm", {"-p"});
    const std::string listing = folder.ReadText("t.prn");
    EXPECT_NE(listing.find("0000 4142434445 \t.INCBIN 'data.bin'\r\n     464748\r\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("0008 4142434445 \tDB 'ABCDEFGH'\r\n     464748\r\n"), std::string::npos) << listing;
}

}  // namespace
}  // namespace tvx::testing
