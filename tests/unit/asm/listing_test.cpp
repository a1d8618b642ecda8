// The paged listing: line layout, breaks, pages, tab handling, the error
// count line, XLIST with errors, the tables and the destinations.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "asm/context.h"
#include "asm/outputs/line_errors.h"
#include "asm/outputs/listing.h"
#include "asm/outputs/listing_tables.h"
#include "asm/symbols/symbol_records.h"
#include "asm_harness.h"

namespace tvx {
namespace {

using testing::AsmFolder;
using testing::RunResult;

const std::string kHeader1 = "Talvane Macro Assembler  65C02 cross assembler for PC-DOS 2.0  v1.85L  Page 1\r\n";
const std::string kHeader2 = "Talvane Macro Assembler  65C02 cross assembler for PC-DOS 2.0  v1.85L  Page 2\r\n";

// The module line of a page header: five blanks, then blanks to column 62.
std::string module_line(const std::string& module) { return std::string(62, ' ') + "Module:  " + module + "\r\n"; }

// Assembles t.asm with a listing file and returns the file's text.
std::string listing_of(const AsmFolder& folder, const std::string& source, RunResult* run = nullptr,
                       std::vector<std::string> options = {}) {
    folder.Write("t.asm", source);
    options.insert(options.end(), {"-p", "-nh", "-ns"});
    RunResult r = folder.run("t.asm", options);
    if (run) *run = r;
    std::vector<uint8_t> bytes = folder.Read("t.prn");
    return std::string(bytes.begin(), bytes.end());
}

// The text split at CR LF.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    return lines;
}

// A page too short for its own header (16 lines of width 18, with a title and
// a module name, wrap the header past the break) still lists: the header's own
// lines never start another page, and each page is filled to its length.
TEST(Listing, APageShorterThanItsHeaderStillLists) {
    AsmFolder folder;
    RunResult r;
    const std::string text = listing_of(folder, "\tTITLE 'A TITLE'\n\tPAGE 16,18\n\tNOP\n\tNOP\n\tEND\n", &r);
    EXPECT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.size() % 16, 0u);
    EXPECT_EQ(lines[0], "Talvane Macro Asse");  // the header cut at the width
    size_t headers = 0;
    for (const std::string& line : lines) headers += line == "Talvane Macro Asse";
    EXPECT_GE(headers, 2u);
}

struct LayoutCase {
    const char* name;
    const char* source;
    const char* listed;  // expected run of listing lines
};

const LayoutCase kLayouts[] = {
    {"CodeMarkAndBytes", "\tCSEG\n\tORG $200\n\tLDA #1\n", "0200'A901       \tLDA #1\r\n"},
    {"DataMark", "\tDSEG\nBUF:\tDS 2\n", "0000\"           BUF:\tDS 2\r\n"},
    {"EquShowsItsValue", "V\tEQU $1234\n", "1234            V\tEQU $1234\r\n"},
    {"TwelveBytesOnThreeLines", "\tDB 1,2,3,4,5,6,7,8,9,10,11,12\n",
     "0000 0102030405 \tDB 1,2,3,4,5,6,7,8,9,10,11,12\r\n     060708090A\r\n     0B0C\r\n"},
    {"EmptyAndCommentLines", "\tNOP\n\n; note\n\tNOP\n",
     "0000 EA         \tNOP\r\n\r\n                ; note\r\n0001 EA         \tNOP\r\n"},
    {"WaiAndStp", "\tCSEG\n\tWAI\n\tSTP\n\tNOP\n",
     "0000'CB         \tWAI\r\n0001'DB         \tSTP\r\n0002'EA         \tNOP\r\n"},
    // A reserved word in the first column is the instruction, not a label.
    {"WaiInTheFirstColumn", "WAI\n\tNOP\n", "0000 CB         WAI\r\n0001 EA         \tNOP\r\n"},
};

class ListingLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ListingLayout, LinesAsWorkedOut) {
    AsmFolder folder;
    std::string text = listing_of(folder, GetParam().source);
    EXPECT_NE(text.find("\r\n" + std::string(GetParam().listed)), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Listing, IncludedLinesAreMarked) {
    AsmFolder folder;
    folder.Write("outer.lib", "\tNOP\n\tINCLUDE '" + folder.path("inner") + "'\n\tDEX\n");
    folder.Write("inner.lib", "\tDEY\n");
    const std::string include = "\tINCLUDE '" + folder.path("outer") + "'";
    std::string text = listing_of(folder, include + "\n\tINX\n");
    // The INCLUDE statement of the main file is the main file's line.
    EXPECT_NE(text.find("\r\n0000            " + include + "\r\n0000*EA         \tNOP\r\n0001*           \tINCLUDE"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\n0001*88         \tDEY\r\n0002*CA         \tDEX\r\n0003 E8         \tINX\r\n"),
              std::string::npos)
        << text;
}

TEST(Listing, HeaderWithTitleModuleAndSubtitle) {
    AsmFolder folder;
    std::string text = listing_of(folder, "\tTITLE 'My prog','Part one','MODX'\n\tNOP\n");
    std::string title = "Title:  My prog" + std::string(62 - 15, ' ') + "Module:  MODX\r\n";
    EXPECT_EQ(text.substr(0, kHeader1.size() + title.size() + 20),
              kHeader1 + title + "        Part one\r\n" + "\r\n");
}

TEST(Listing, LongLineBreaksAtThePageWidth) {
    AsmFolder folder;
    const std::string line = ";" + std::string(129, 'A');  // 130 characters, the longest kept
    std::string text = listing_of(folder, line + "\n");
    EXPECT_NE(text.find("\r\n" + std::string(16, ' ') + line.substr(0, 116) + "\r\n" + line.substr(116) + "\r\n"),
              std::string::npos)
        << text;
}

TEST(Listing, PagesHoldFiftyEightLinesThenEightBlankOnes) {
    AsmFolder folder;
    std::string source;
    for (int i = 0; i < 60; ++i) source += "\tNOP\n";
    std::vector<std::string> lines = lines_of(listing_of(folder, source));
    ASSERT_EQ(lines.size(), 132u);  // two whole pages
    EXPECT_EQ(lines[0] + "\r\n", kHeader1);
    EXPECT_EQ(lines[3], "0000 EA         \tNOP");
    EXPECT_EQ(lines[57], "0036 EA         \tNOP");  // the 55th body line ends the 58
    for (size_t i = 58; i < 66; ++i) EXPECT_EQ(lines[i], "") << i;
    EXPECT_EQ(lines[66] + "\r\n", kHeader2);
    EXPECT_EQ(lines[69], "0037 EA         \tNOP");
    EXPECT_EQ(lines[74], "");
    EXPECT_EQ(lines[75], "     0 errors");
}

TEST(Listing, ALongListingKeepsEveryLineInPlace) {
    // Several blocks of the listing file's buffer: every line where the page layout puts it.
    AsmFolder folder;
    const int count = 6000;
    std::string source;
    for (int i = 0; i < count; ++i) source += "\tNOP\n";
    std::vector<std::string> lines = lines_of(listing_of(folder, source));
    const int pages = (count + 54) / 55;
    ASSERT_EQ(lines.size(), static_cast<size_t>(66 * pages));
    for (int i = 0; i < count; ++i) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%04X EA         \tNOP", i);
        ASSERT_EQ(lines[static_cast<size_t>(66 * (i / 55) + 3 + i % 55)], expected) << i;
    }
    for (int p = 0; p < pages; ++p)
        EXPECT_EQ(lines[static_cast<size_t>(66 * p)] + "\r\n", kHeader1.substr(0, kHeader1.size() - 3) + std::to_string(p + 1) + "\r\n");
}

TEST(Listing, PageDirectiveEjectsAfterItsLine) {
    AsmFolder folder;
    std::vector<std::string> lines = lines_of(listing_of(folder, "\tNOP\n\tPAGE\n\tINX\n"));
    ASSERT_EQ(lines.size(), 132u);
    EXPECT_EQ(lines[4], "0001            \tPAGE");
    for (size_t i = 5; i < 66; ++i) EXPECT_EQ(lines[i], "") << i;
    EXPECT_EQ(lines[66] + "\r\n", kHeader2);
    EXPECT_EQ(lines[69], "0001 E8         \tINX");
}

TEST(Listing, TabsKeptInTheFileAndExpandedOnTheConsole) {
    AsmFolder folder;
    RunResult r;
    std::string text = listing_of(folder, "\tNOP\n", &r, {"-c"});
    EXPECT_NE(text.find("\r\n0000 EA         \tNOP\r\n"), std::string::npos) << text;
    EXPECT_NE(r.out.find("\r\n0000 EA" + std::string(9 + 8, ' ') + "NOP\r\n"), std::string::npos) << r.out;
}

struct CountCase {
    const char* source;
    const char* line;  // the count line on the console; empty: none
};

TEST(Listing, ErrorCountLineSingularAndPlural) {
    const CountCase cases[] = {
        {"\tNOP\n", "\r\n     0 errors\r\n"},
        {"\tNOP 1\n", "\r\n     1 error\r\n"},
        {"\tNOP 1\n\tINX 2\n", "\r\n     2 errors\r\n"},
        {"\tNOP\n\tXLIST\n", ""},
    };
    for (const CountCase& c : cases) {
        AsmFolder folder;
        folder.Write("t.asm", c.source);
        RunResult r = folder.run("t.asm", {"-c", "-nh", "-ns"});
        if (*c.line) {
            EXPECT_NE(r.out.find(c.line), std::string::npos) << c.source << r.out;
        } else {
            EXPECT_EQ(r.out.find(" errors\r\n"), std::string::npos) << c.source << r.out;
        }
    }
}

TEST(Listing, XlistStillListsAnErroneousLine) {
    AsmFolder folder;
    RunResult r;
    std::string text = listing_of(folder, "\tNOP\n\tXLIST\n\tNOP 1\n\tINX\n", &r);
    const std::string error_lines = "0001 EA         \tNOP 1\r\n                \t    ^\r\n" + folder.path("t.asm") +
                                    ": Line 3: Error 4:  Extraneous characters on line\r\n";
    // The empty line after the errors reaches the error stream only; the
    // count line follows in the listing, which then fills its page.
    EXPECT_EQ(text.substr(0, text.find("\r\n\r\n\r\n")),
              kHeader1 + module_line("t") + "\r\n0000 EA         \tNOP\r\n" + error_lines + "\r\n     1 error");
    EXPECT_EQ(lines_of(text).size(), 66u);  // the unlisted empty line does not count on the page
    EXPECT_NE(r.out.find("\r\n" + error_lines + "\r\n"), std::string::npos) << r.out;
}

TEST(Listing, SymbolTableWithoutMacrosStartsANewPage) {
    AsmFolder folder;
    std::string text = listing_of(folder,
                                  "ZED\tEQU 1\nABCDEFGHIJKLMNOPQ EQU 2\n\tEXTRN EXT\n\tCSEG\nC1:\tNOP\n\tJSR EXT\n"
                                  "\tDW UNDEF\n\tDSEG\nD1:\tDS 1\n");
    const std::string table = kHeader2 + module_line("t") + "\r\n" +
                              "  0002 ABCDEFGHIJKLMNO C 0000 C1" + std::string(14, ' ') + "D 0000 D1\r\n" +
                              "X 0000 EXT" + std::string(13, ' ') + "U 0000 UNDEF" + std::string(11, ' ') +
                              "  0001 ZED\r\n\r\n";
    EXPECT_NE(text.find(table), std::string::npos) << text;
    EXPECT_EQ(text.find("Symbols:"), std::string::npos);
    EXPECT_EQ(lines_of(text).size() % 66, 0u);
}

TEST(Listing, MacroTableThenSymbolsUnderTheirCaption) {
    host::Console console = host::Console::captured();
    Assembler a(console, RunSettings{});
    CreateReservedRecords(a);
    a.symbols_.InsertRecord("MOVE", ReservedId::None, 0, SymReserved | SymMacro, true);
    a.symbols_.InsertRecord("ADD2", ReservedId::None, 0, SymReserved | SymMacro, true);
    a.symbols_.InsertRecord("ALPHA", ReservedId::None, 5, SymFixed, true);
    a.pass_two_ = true;
    a.listing_->StartSecondPass();
    ListingOptions console_only;
    console_only.console = true;
    a.listing_->OpenOutputs(console_only);
    FinishListing(a);
    // Page 1: the header (no module name, no title) and the count line, then
    // blank lines to the end of the page.
    const std::string expected = kHeader1 + "\r\n" + "\r\n     0 errors\r\n" + std::string(66 - 4, '\n') + kHeader2 +
                                 "\r\n" + "     Macros:\r\n\r\n" + "       ADD2" + std::string(12, ' ') +
                                 "       MOVE\r\n\r\n" + "\r\n\r\n     Symbols:\r\n\r\n" + "  0005 ALPHA\r\n\r\n";
    std::string out = console.OutText();
    // The page fill goes straight to the destinations as newlines (CR LF).
    std::string want;
    for (char c : expected) want += c == '\n' && (want.empty() || want.back() != '\r') ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(out, want);
}

TEST(Listing, UnavailableDestinationsAreReportedAndSkipped) {
    AsmFolder folder;
    folder.Write("t.asm", "\tNOP\n");
    RunResult own = folder.run("t.asm", {"-p" + folder.path("t.asm"), "-nh", "-ns"});
    EXPECT_EQ(own.status, 255);
    EXPECT_NE(own.err.find("\r\nCannot open:  " + folder.path("t.asm") +
                           " -- Same file as another file of this run\r\nContinuing without this file...\r\n"),
              std::string::npos);
    std::vector<uint8_t> source = folder.Read("t.asm");
    EXPECT_EQ(std::string(source.begin(), source.end()), "\tNOP\n");

    bool has_lpr = false;
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string dir; std::getline(path, dir, ':');)
        has_lpr = has_lpr || (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / "lpr"));
    if (has_lpr) GTEST_SKIP() << "a printer is reachable through lpr; nothing is sent to it";
    RunResult printer = folder.run("t.asm", {"-l", "-nh", "-ns"});
    EXPECT_EQ(printer.status, 255);
    EXPECT_NE(printer.err.find("\r\nCannot open:  PRN -- No printer on this host\r\nContinuing without this file...\r\n"),
              std::string::npos);
    EXPECT_EQ(printer.out.find("Writing PRN"), std::string::npos);
}


// ---- the Listing component on its own

// A listing with the parts it writes through; the listing file is l.prn in a scratch folder.
struct ListingParts {
    AsmFolder folder;
    host::Console console = host::Console::captured();
    testing::TestHeap heap{1 << 20};
    FileAccess files{console};
    SourceInput source{heap, files};
    LineErrors errors{source, files, console};
    Listing listing{console, files, errors};

    // Turns on the console listing and the listing file, and starts the second pass.
    void Start() {
        listing.StartSecondPass();
        ListingOptions options;
        options.console = options.file = true;
        options.listing_name = folder.path("l.prn");
        listing.OpenOutputs(options);
        console_from = console.OutText().size();  // after "Writing l.prn"
    }
    std::string Console() const { return console.OutText().substr(console_from); }
    std::string File() const {
        std::vector<uint8_t> bytes = folder.Read("l.prn");
        return std::string(bytes.begin(), bytes.end());
    }
    size_t console_from = 0;
};

std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

TEST(ListingComponent, PagesOfTwentyLinesOnTheConsoleAndInTheFile) {
    ListingParts p;
    p.listing.SetPageLength(20);
    p.Start();
    const uint8_t nop[] = {0xEA};
    for (uint16_t i = 0; i < 12; ++i) p.listing.ListLine(ListedLine{i, 0, LineOrigin::Source, nop, "\tNOP\n", false});
    p.listing.Close();
    // A page: the header and a blank line, ten lines (a line starts a new page
    // once eleven of the twenty are used), eight blank lines.
    auto page = [&](const std::string& tab, int first, int count) {
        std::string text = kHeader1.substr(0, kHeader1.size() - 3) + std::to_string(first / 10 + 1) + "\r\n\r\n";
        for (int i = first; i < first + count; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "%04X EA         %sNOP\r\n", i, tab.c_str());
            text += line;
        }
        return text;
    };
    const std::string blank8 = Repeat("\r\n", 8);
    // On the console the tab becomes blanks to the next multiple of 8; the
    // last page is filled in the file only.
    EXPECT_EQ(p.Console(), page("        ", 0, 10) + blank8 + page("        ", 10, 2));
    EXPECT_EQ(p.File(), page("\t", 0, 10) + blank8 + page("\t", 10, 2) + Repeat("\r\n", 16));
}

TEST(ListingComponent, TheConsoleKeepsItsOrderWhileTheFileTakesBlocks) {
    ListingParts p;
    p.Start();
    p.listing.ListText("AB\n", false);
    p.console.Out("between\n");
    p.listing.ListText("CD\n", false);
    p.listing.Close();
    EXPECT_EQ(p.Console(), kHeader1 + "\r\nAB\r\nbetween\r\nCD\r\n");
    EXPECT_EQ(p.File(), kHeader1 + "\r\nAB\r\nCD\r\n" + Repeat("\r\n", 66 - 4));
}

TEST(ListingComponent, LinesBreakAtThePageWidth) {
    ListingParts p;
    p.Start();
    p.listing.ListText("first\n", false);  // the page header, at the full width
    const size_t console_from = p.Console().size(), file_from = kHeader1.size() + 2 + 7;
    p.listing.SetPageWidth(16);
    p.listing.ListText("ABCDEFGHIJKLMNOPQRS\n", false);
    // A line of exactly the width breaks after its last character, and its own new-line follows.
    p.listing.ListText("0123456789ABCDEF\n", false);
    // A tab that reaches the width breaks the line there.
    p.listing.ListText("0123456789ABCD\tX\n", false);
    p.listing.Close();
    EXPECT_EQ(p.Console().substr(console_from),
              "ABCDEFGHIJKLMNOP\r\nQRS\r\n0123456789ABCDEF\r\n\r\n0123456789ABCD  \r\nX\r\n");
    const std::string in_file = "ABCDEFGHIJKLMNOP\r\nQRS\r\n0123456789ABCDEF\r\n\r\n0123456789ABCD\t\r\nX\r\n";
    EXPECT_EQ(p.File().substr(file_from, in_file.size()), in_file);
}

TEST(ListingComponent, HeaderOnANarrowPage) {
    ListingParts p;
    p.listing.SetModuleName("MOD");
    p.listing.Title() = "T";
    p.listing.Subtitle() = "of the first pass";
    p.listing.SetPageWidth(40);
    p.Start();
    p.listing.Subtitle() = "S";
    p.listing.ListText("X\n", false);
    p.listing.Close();
    // The header line wraps; the padding to column 62 is counted before it is
    // written, so it wraps too and the module name follows at column 22.
    EXPECT_EQ(p.Console(), "Talvane Macro Assembler  65C02 cross ass\r\n"
                           "embler for PC-DOS 2.0  v1.85L  Page 1\r\n"
                           "Title:  T" + std::string(31, ' ') + "\r\n" +
                           std::string(22, ' ') + "Module:  MOD\r\n"
                           "        S\r\n"
                           "\r\n"
                           "X\r\n");
}

TEST(ListingComponent, TheSecondPassDropsTheFirstPassSubtitle) {
    ListingParts p;
    p.listing.Title() = "T";
    p.listing.Subtitle() = "S";
    p.Start();
    p.listing.ListText("X\n", false);
    p.listing.Close();
    EXPECT_EQ(p.Console(), kHeader1 + "Title:  T\r\n\r\nX\r\n");
}


TEST(ListingComponent, TableColumnsOnANarrowPage) {
    ListingParts p;
    SymbolTable symbols;
    SymbolRecord* location = symbols.InsertRecord("$", ReservedId::LocationCounter, 0, SymFixed, true);
    symbols.InsertRecord("C", ReservedId::None, 3, SymFixed, true);
    symbols.InsertRecord("A", ReservedId::None, 1, SymFixed, true);
    symbols.InsertRecord("B", ReservedId::None, 2, SymFixed, true);
    p.listing.SetPageWidth(20);
    p.Start();
    ListTables(p.listing, symbols, *location);
    std::string header;  // the page header cut at the width
    const std::string text = kHeader1.substr(0, kHeader1.size() - 2);
    for (size_t at = 0; at < text.size(); at += 20) header += text.substr(at, 20) + "\r\n";
    // The blanks to the next column of 23 end where the line breaks at the width.
    const std::string blanks(12, ' ');
    EXPECT_EQ(p.Console(), header + "\r\n" + "  0001 A" + blanks + "\r\n" + "  0002 B" + blanks + "\r\n" +
                               "  0003 C\r\n" + "\r\n");
}


TEST(ListingComponent, AListedLineShowsAddressMarkAndBytes) {
    struct Case {
        ListedLine line;
        const char* listed;
    };
    const std::vector<uint8_t> lda = {0xA9, 0x01}, nop = {0xEA};
    const std::vector<uint8_t> twelve = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Case cases[] = {
        {{0x0200, SymCode, LineOrigin::Source, lda, " LDA #1\n"}, "0200'A901        LDA #1\r\n"},
        {{0x0000, SymData, LineOrigin::Source, {}, "BUF: DS 2\n"}, "0000\"           BUF: DS 2\r\n"},
        {{0x1234, 0, LineOrigin::Source, {}, "V EQU $1234\n"}, "1234            V EQU $1234\r\n"},
        // The origin's mark stands before the segment's.
        {{0x1234, SymCode, LineOrigin::Include, nop, " NOP\n"}, "1234*EA          NOP\r\n"},
        {{0x0010, SymData, LineOrigin::Macro, twelve, " DB\n"},
         "0010+0102030405  DB\r\n     060708090A\r\n     0B0C\r\n"},
        // A comment line has no address, an empty line nothing at all.
        {{0x0005, SymCode, LineOrigin::Source, {}, "; note\n"}, "                ; note\r\n"},
        {{0x0005, SymCode, LineOrigin::Source, {}, "\n"}, "\r\n"},
    };
    for (const Case& c : cases) {
        ListingParts p;
        p.Start();
        p.listing.ListLine(c.line);
        EXPECT_EQ(p.Console(), kHeader1 + "\r\n" + c.listed) << c.listed;
        p.listing.Close();
    }
}

}  // namespace
}  // namespace tvx
