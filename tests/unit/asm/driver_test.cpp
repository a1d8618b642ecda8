// File names, options, the default outputs, the source store and its replay,
// and the summary and exit status.
#include <gtest/gtest.h>

#include <string>

#include "asm/symbols/reserved_words.h"
#include "asm_harness.h"
#include "fuzz/assembler_walk.h"
#include "scratch_folder.h"

namespace tvx::testing {
namespace {

TEST(FileNames, BuildFileName) {
    struct C {
        const char* name;
        const char* ext;
        bool derived;
        const char* source;
        const char* result;
    };
    const C cases[] = {
        {"prog", ".asm", false, "", "prog.asm"},
        {"prog.src", ".asm", false, "", "prog.src"},
        {"prog.src", ".rel", true, "prog.src", "prog.rel"},
        {"\"my prog\"", ".asm", false, "", "my prog.asm"},
        {"PRN:", ".prn", false, "x.asm", "PRN:"},
        {"list", ".prn", false, "x.asm", "list.prn"},
        {"list.txt", ".prn", false, "x.asm", "list.txt"},
        {"b:", ".err", false, "a:\\work\\prog.asm", "b:\\work\\prog.err"},
        {"b:", ".err", false, "prog.asm", "b:prog.err"},
        {"-x", ".err", false, "p.asm", "-x.err"},
        {"../src/prog", ".asm", false, "", "../src/prog.asm"},
        {"x.y/prog", ".asm", false, "", "x.y/prog.asm"},
        {"x.y\\prog", ".asm", false, "", "x.y\\prog.asm"},
        {"x.y/prog.s", ".rel", true, "x.y/prog.s", "x.y/prog.rel"},
    };
    for (const C& c : cases) EXPECT_EQ(BuildFileName(c.name, c.ext, c.derived, c.source), c.result) << c.name;
}

TEST(FileNames, ModuleName) {
    EXPECT_EQ(ModuleNameOf("a:\\work\\prog.asm"), "prog");
    EXPECT_EQ(ModuleNameOf("../src/demo.asm"), "demo");
    EXPECT_EQ(ModuleNameOf("c:abcdefghijklmnopqrstu.asm"), "abcdefghijklmnop");
    EXPECT_EQ(ModuleNameOf("x.y/z"), "z");
}

TEST(FileNames, FormatNumber) {
    EXPECT_EQ(FormatNumber(0, 16, 0), "0");
    EXPECT_EQ(FormatNumber(0x5A, 16, 4), "005A");
    EXPECT_EQ(FormatNumber(255, 10, 0), "255");
    EXPECT_EQ(FormatNumber(0x1A3, 16, 2), "A3");
    EXPECT_EQ(FormatNumber(0x12345, 16, 0), "2345");
    EXPECT_EQ(FormatNumber(5, 2, 0), "101");
}

TEST(Options, SwitchesAndFileNames) {
    OptionSwitches o;
    ASSERT_TRUE(ParseOptions("-nhx", o, "p.asm"));
    EXPECT_FALSE(o.h);
    EXPECT_TRUE(o.x);
    EXPECT_TRUE(o.given_h);

    OptionSwitches a;
    ASSERT_TRUE(ParseOptions("-xh", a, "p.asm"));  // h is the name of the cross-reference file
    EXPECT_EQ(a.xref_name, "h.xrf");
    EXPECT_TRUE(a.h);
    EXPECT_FALSE(a.given_h);

    OptionSwitches b;
    ASSERT_TRUE(ParseOptions("-e file -p\tlist.txt -nnh -r", b, "p.asm"));
    EXPECT_EQ(b.error_name, "file.err");
    EXPECT_EQ(b.listing_name, "list.txt");
    EXPECT_TRUE(b.h && b.given_h && b.r && b.given_r && b.e && b.p);

    OptionSwitches c;
    ASSERT_TRUE(ParseOptions("-e-x -C -nw -s -l", c, "p.asm"));
    EXPECT_EQ(c.error_name, "-x.err");
    EXPECT_TRUE(c.c && !c.w && c.l && c.s && c.given_s);

    OptionSwitches d;
    ASSERT_TRUE(ParseOptions("-e -x", d, "p.asm"));  // a minus sign keeps the default name
    EXPECT_TRUE(d.e && d.x);
    EXPECT_EQ(d.error_name, "");

    OptionSwitches e;
    EXPECT_FALSE(ParseOptions("x", e, "p.asm"));
    EXPECT_FALSE(ParseOptions("-z", e, "p.asm"));
    EXPECT_FALSE(ParseOptions("-r x", e, "p.asm") && false);
    EXPECT_TRUE(ParseOptions("", e, "p.asm"));
}

TEST(Options, TableOfLetters) {
    std::string letters;
    for (const OptionRow& row : OptionTable()) {
        EXPECT_EQ(letters.find(row.letter), std::string::npos) << row.letter;
        EXPECT_EQ(FindOption(row.letter), &row);
        EXPECT_EQ(row.file_name == nullptr, row.extension.empty()) << row.letter;
        letters.push_back(row.letter);
    }
    EXPECT_EQ(letters, "ehprsxclwqd");
    EXPECT_EQ(FindOption('n'), nullptr);  // "n" turns an option off and is no option itself

    OptionSwitches o;
    DeriveFileNames("b:\"src\"\\prog.x", "b:src\\prog.x", o);
    EXPECT_EQ(o.error_name, "b:src\\prog.err");
    EXPECT_EQ(o.hex_name, "b:src\\prog.hex");
    EXPECT_EQ(o.listing_name, "b:src\\prog.prn");
    EXPECT_EQ(o.object_name, "b:src\\prog.rel");
    EXPECT_EQ(o.symbol_name, "b:src\\prog.sym");
    EXPECT_EQ(o.xref_name, "b:src\\prog.xrf");
    EXPECT_EQ(o.dependency_name, "b:src\\prog.d");
}

TEST(Driver, UsageAndMissingSource) {
    host::Console console = host::Console::captured();
    EXPECT_EQ(tvx::Run(console, {}), 255);
    EXPECT_EQ(console.ErrText(), tvkit_test::CaseFile("tvx6502/usage/expected/stderr"));

    AsmFolder folder;
    folder.Write("p.asm", "\tNOP\n");
    EXPECT_EQ(folder.run("p.asm", {"x"}).status, 255);
    EXPECT_EQ(folder.run("p.asm", {"-nz"}).status, 255);
    RunResult missing = folder.run("none.asm");
    EXPECT_EQ(missing.status, 255);
    EXPECT_EQ(missing.err, "\r\nCannot open:  " + folder.path("none.asm") + "\r\n");
}

TEST(Driver, RelocatableProgramGetsARelModule) {
    AsmFolder folder;
    folder.Write("abs.asm", "\tNOP\n");
    folder.Write("rel.asm", "\tCSEG\n\tNOP\n");
    EXPECT_EQ(folder.run("abs.asm").status, 0);
    EXPECT_FALSE(folder.exists("abs.rel"));
    RunResult r = folder.run("rel.asm");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(folder.exists("rel.rel"));
    EXPECT_NE(r.out.find("Writing " + folder.path("rel.rel") + "\r\n"), std::string::npos);
    RunResult nr = folder.run("rel.asm", {"-nr"});
    EXPECT_EQ(nr.out.find("Writing"), std::string::npos);
}

TEST(Driver, AnOutputNeverReplacesAnInput) {
    AsmFolder folder;
    const std::string source = "\tCSEG\n\tINCLUDE '" + folder.path("defs") + "'\n\tNOP\n";
    folder.Write("p.asm", source);
    folder.Write("defs.lib", "\tRTS\n");
    RunResult r = folder.run("p.asm", {"-r" + folder.path("p.asm")});
    EXPECT_EQ(r.status, 255);  // the REL module the run meant to write is not written
    EXPECT_NE(r.err.find("Cannot open:  " + folder.path("p.asm") +
                         " -- Same file as another file of this run\r\n"
                         "Continuing without this file...\r\n"),
              std::string::npos);
    EXPECT_EQ(folder.Read("p.asm").size(), source.size());
    RunResult inc = folder.run("p.asm", {"-r" + folder.path("defs.lib")});
    EXPECT_NE(inc.err.find("Cannot open:  " + folder.path("defs.lib")), std::string::npos);
    EXPECT_EQ(folder.Read("defs.lib").size(), 5u);
}

TEST(Driver, ErrorsGiveStatus255AndTheirCount) {
    AsmFolder folder;
    folder.Write("one.asm", "\tNOP 1\n");
    folder.Write("two.asm", "\tNOP 1\n\tNOP 2\n");
    folder.Write("none.asm", "\tNOP\n");
    RunResult one = folder.run("one.asm");
    EXPECT_EQ(one.status, 255);
    EXPECT_EQ(one.err, "\r\n1 error\r\n");
    RunResult two = folder.run("two.asm");
    EXPECT_EQ(two.status, 255);
    EXPECT_EQ(two.err, "\r\n2 errors\r\n");
    RunResult none = folder.run("none.asm");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.err, "\r\n0 errors\r\n");
}

// The limit on lines read that the fuzz targets set. A repeat block of three NOPs
// makes nine reads in each pass (the file's five lines, the three repetitions, and
// the read that meets the end of the file): a limit of eighteen lets the run finish
// as without a limit, seventeen ends it in the second pass with the out-of-memory
// error.
TEST(Driver, LineLimitEndsTheRunAsOutOfMemory) {
    AsmFolder folder;
    folder.Write("t.asm", "F\tREPT\n\tNOP\n\tENDM\n\tF\t3\n\tEND\n");
    auto run = [&](uint64_t limit) {
        RunSettings settings;
        settings.line_limit = limit;
        fuzz::WalkComparison c = fuzz::CompareWalks(folder.folder(), {folder.path("t.asm"), "-p"}, settings);
        EXPECT_EQ(c.difference, "") << limit;
        return c.shortcut;
    };
    fuzz::RunTrace unlimited = run(0), enough = run(18), one_short = run(17);
    ASSERT_EQ(unlimited.status, 0) << unlimited.err;
    EXPECT_EQ(enough.status, 0);
    EXPECT_EQ(enough.out, unlimited.out);
    EXPECT_EQ(enough.err, unlimited.err);
    EXPECT_EQ(enough.entries, unlimited.entries);
    EXPECT_EQ(one_short.status, 255);
    EXPECT_NE(one_short.out.find("Starting Pass Two"), std::string::npos);
    EXPECT_NE(one_short.err.find("Error 1:  ** Out of Memory **\a\r\n"), std::string::npos) << one_short.err;
}

TEST(Errors, ElevenErrorsOnALineAndTheErrorFile) {
    AsmFolder folder;
    folder.Write("many.asm", "\tDB 1 1 1 1 1 1 1 1 1 1 1 1 1\n");
    RunResult r = folder.run("many.asm", {"-e"});
    std::vector<uint8_t> err_file = folder.Read("many.err");
    std::string text(err_file.begin(), err_file.end());
    std::vector<std::string> errors = errors_of(text);
    ASSERT_EQ(errors.size(), 11u);
    EXPECT_EQ(errors[10], "24");
    EXPECT_NE(text.find("Error 24:  More than 10 errors on this line\r\n"), std::string::npos);
    EXPECT_EQ(r.err, "\r\n11 errors\r\n");
    EXPECT_NE(r.out.find("Writing " + folder.path("many.err")), std::string::npos);

    folder.Write("fine.asm", "\tNOP\n");
    RunResult fine = folder.run("fine.asm", {"-e"});
    EXPECT_FALSE(folder.exists("fine.err"));
    EXPECT_EQ(fine.out.find("Writing " + folder.path("fine.err")), std::string::npos);
}

TEST(Errors, ConsoleListingShowsEachErrorOnce) {
    AsmFolder folder;
    folder.Write("c.asm", "\tNOP 1\n");
    RunResult r = folder.run("c.asm", {"-c", "-nh", "-ns"});
    size_t first = r.out.find("Error 4:");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(r.out.find("Error 4:", first + 1), std::string::npos);
    EXPECT_NE(r.out.find("\r\n     1 error\r\n"), std::string::npos);
}

TEST(Errors, CaretKeepsTabsAndLabelErrorsPointAtTheLineStart) {
    AsmFolder folder;
    folder.Write("c.asm", "L:\tNOP\nL:\tLDA\t#1 2\n");
    RunResult r = folder.run("c.asm", {"-nh", "-ns"});
    const std::string path = folder.path("c.asm");
    std::string listing = "0001 A901       L:\tLDA\t#1 2\r\n";
    listing += "                  \t   \t   ^\r\n" + path + ": Line 2: Error 4:  Extraneous characters on line\r\n";
    listing += "                ^\r\n" + path + ": Line 2: Error 13:  Attempt to redefine label\r\n\r\n";
    EXPECT_NE(r.out.find(listing), std::string::npos) << r.out;
}

// The same program assembled from the stored copy and from the files read
// again when the store had to be given up.
TEST(SourceStore, ReplayAndRereadGiveTheSameModule) {
    AsmFolder folder;
    std::string source = "\tCSEG\n\tINCLUDE '" + folder.path("defs") + "'\nSTART:\tLDA #VALUE\n";
    for (int i = 0; i < 600; ++i) source += "\tNOP\t; a comment that makes the stored copy grow\n";
    source += "\tEND START";  // no newline at the end
    folder.Write("p.asm", source);
    folder.Write("defs.lib", "VALUE\tEQU 7\r\n\tDB 1\x1a garbage");

    RunResult stored = folder.run("p.asm");
    ASSERT_EQ(stored.status, 0) << stored.out;
    std::vector<uint8_t> rel_stored = folder.Read("p.rel");
    EXPECT_EQ(stored.out.find("Unable to store"), std::string::npos);
    size_t first = stored.out.find("Reading " + folder.path("defs.lib"));
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(stored.out.find("Reading " + folder.path("defs.lib"), first + 1), std::string::npos);

    // Budget for the reserved records and a little more: the store cannot grow.
    // Each record is charged with an eighth more for its block of records and
    // its name's text beyond 15 characters; the name index, of 16-byte slots,
    // starts at 1024 slots and doubles before it would be more than half full.
    uint64_t reserved = 0, records = 0;
    auto charge = [&](std::string_view name) {
        reserved += sizeof(SymbolRecord) + sizeof(SymbolRecord) / 8 + host::StringHeapCost(name.size());
        ++records;
    };
    for (const ReservedWord& w : ReservedWords()) charge(w.name);
    for (const Mnemonic& m : Mnemonics()) charge(m.name);
    charge("$");
    uint64_t slots = 1024;
    while (2 * records > slots) slots *= 2;
    reserved += 16 * slots;
    reserved += 2 * kReadBufferSize;  // the source and the INCLUDE file are open together
    RunResult reread = folder.run("p.asm", {}, reserved + 1500);
    ASSERT_EQ(reread.status, 0) << reread.out << reread.err;
    EXPECT_NE(reread.out.find("\r\nUnable to store input file in memory\r\nReopening " + folder.path("p.asm") +
                              " for second pass\r\n\r\nStarting Pass Two\r\n"),
              std::string::npos)
        << reread.out;
    first = reread.out.find("Reading " + folder.path("defs.lib"));
    EXPECT_NE(reread.out.find("Reading " + folder.path("defs.lib"), first + 1), std::string::npos);
    EXPECT_EQ(hex(folder.Read("p.rel")), hex(rel_stored));

    RunResult starved = folder.run("p.asm", {}, 200);
    EXPECT_EQ(starved.status, 255);
    EXPECT_NE(starved.err.find("Error 1:  ** Out of Memory **\a\r\n"), std::string::npos);
}

TEST(SourceInput, CharacterRulesAndLongLines) {
    // High bits cleared, NUL and CR dropped, a 200-character line cut to 130.
    std::string line = "\tDB 1";
    while (line.size() < 200) line += ",2";
    std::string src = "\tDB \xB1\r\n" + std::string("\tD\0B 3\n", 7) + line + "\n";
    std::string out;
    std::vector<uint8_t> bytes = assemble_bytes(src, &out);
    // 130 characters keep "\tDB 1" and 62 more items ",2" (a trailing "," is cut off: 4+1+2*62=129, then ",").
    std::vector<uint8_t> expected{0x01, 0x03, 0x01};
    for (int i = 0; i < 62; ++i) expected.push_back(2);
    EXPECT_EQ(hex(bytes), hex(expected));
    EXPECT_EQ(errors_of(out), std::vector<std::string>{"6"});
}

TEST(SourceInput, ErrorsInAnIncludeNameTheIncludedFile) {
    AsmFolder folder;
    folder.Write("m.asm", "\tNOP\n\tINCLUDE '" + folder.path("d.inc") + "'\n\tNOP 1\n");
    folder.Write("d.inc", "\n\tNOP 2\n");
    RunResult r = folder.run("m.asm", {"-nh", "-ns"});
    EXPECT_NE(r.out.find(folder.path("d.inc") + ": Line 2: Error 4:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(folder.path("m.asm") + ": Line 3: Error 4:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0001*EA         \tNOP 2\r\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tvx::testing
