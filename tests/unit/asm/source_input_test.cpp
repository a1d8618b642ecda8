// The source input on its own: how file bytes become lines, INCLUDE frames, and
// the stored copy the second pass reads instead of the files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/input/source_input.h"
#include "asm/symbols/reserved_words.h"
#include "asm/symbols/symbol_table.h"
#include "asm_harness.h"

namespace tvx::testing {
namespace {

struct Reader {
    explicit Reader(uint64_t limit = host::HeapBudget::kDefaultLimit) : heap(limit), source(heap, files) {}
    // Every line of the current file (each without its new-line), up to its end.
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        while (true) {
            source.KeepLine();
            if (source.ReadFileLine() < 0) break;
            std::string text(source.Text());
            EXPECT_EQ(text.back(), '\n');
            out.push_back(text.substr(0, text.size() - 1));
        }
        return out;
    }
    host::Console console = host::Console::captured();
    TestHeap heap;
    FileAccess files{console};
    SourceInput source;
};

TEST(SourceInput, FileBytesBecomeLines) {
    AsmFolder folder;
    std::string long_line(140, 'x');
    folder.Write("p.asm", std::string("a\r\nb\0c\n\xC1Z\n", 10) + long_line + "\nlast\x1A" "after\n");
    Reader r;
    r.source.OpenMain(folder.path("p.asm"));
    // CR and NUL dropped, the high bit cleared, a line cut at 130 characters, 0x1A ends the file.
    EXPECT_EQ(r.Lines(), (std::vector<std::string>{"a", "bc", "AZ", std::string(130, 'x'), "last"}));
    EXPECT_EQ(r.source.LineNumber(), 5u);
}

TEST(SourceInput, LinesRunAcrossTheReadBlocks) {
    // Lines of every length from 0 to 140 until the file passes three read
    // blocks, every seventh with a CR, a NUL or a high bit somewhere in it, so
    // that plain lines, lines to clean and cut lines meet the blocks' ends.
    std::string text;
    std::vector<std::string> expected;
    for (size_t i = 0; text.size() < 3 * kReadBufferSize + 500; ++i) {
        std::string line;
        for (size_t k = 0; k < i % 141; ++k) line.push_back(static_cast<char>('A' + (i + k) % 26));
        if (i % 7 == 3 && !line.empty()) {
            const char marks[] = {'\r', '\0', static_cast<char>(0x80 | 'z')};
            line.insert(i % line.size(), 1, marks[i % 3]);
        }
        std::string clean;  // CR and NUL dropped, the high bit cleared
        for (char c : line)
            if (c != '\r' && c != '\0') clean.push_back(static_cast<char>(c & 0x7F));
        text += line + "\n";
        expected.push_back(clean.substr(0, std::min(clean.size(), kLineTextMax)));
    }
    AsmFolder folder;
    folder.Write("p.asm", text);
    Reader r;
    r.source.OpenMain(folder.path("p.asm"));
    EXPECT_EQ(r.Lines(), expected);
}

// A budget that gives the stored source up when a charge that may fail does
// not fit, as the run's does, and refuses every such charge when told to.
class GivingUpHeap final : public HeapCharger {
public:
    bool ChargeHeap(uint64_t, bool must_succeed) override {
        if (must_succeed || !refuse) return true;
        if (source) source->ReleaseStore();
        return false;
    }
    void GiveBack(uint64_t) override {}
    SourceInput* source = nullptr;
    bool refuse = false;
};

// A file's bytes become lines once, in place, and both passes read the same
// lines with the same cut marks: the second from the stored copy, or, when
// the file's block could not be charged (the file read through a buffer as it
// comes and the store given up), from the file read again.
TEST(SourceInput, EdgesOfTheRulesInBothPasses) {
    const std::string x130(130, 'x');
    struct Line {
        std::string text;
        bool cut;
        bool operator==(const Line&) const = default;
    };
    const struct {
        const char* title;
        std::string bytes;
        std::vector<Line> lines;
    } cases[] = {
        {"a last line without its own new-line", "one\ntwo", {{"one", false}, {"two", false}}},
        {"CR LF, a lone CR and a CR before the end", "a\r\nb\rc\n\r", {{"a", false}, {"bc", false}}},
        {"NUL and high bits", std::string("\0x\xC1\n\xB9\n", 6), {{"xA", false}, {"9", false}}},
        {"0x1A ends the text inside a line", "ab\ncd\x1A" "ef\ngh\n", {{"ab", false}, {"cd", false}}},
        {"0x1A with the high bit ends it too", "ab\x9A" "cd\n", {{"ab", false}}},
        {"0x1A at a line's start leaves no line", "ab\n\x1A\n", {{"ab", false}}},
        {"a last line of NUL and CR only is no line", std::string("ab\n\r\0", 5), {{"ab", false}}},
        {"an empty file", "", {}},
        {"empty lines", "\n\r\n", {{"", false}, {"", false}}},
        {"130 characters are kept whole", x130 + "\n", {{x130, false}}},
        {"the 131st character is dropped and mattered", x130 + "yz\nnext\n", {{x130, true}, {"next", false}}},
        {"dropped blanks do not matter", x130 + "  \t \n", {{x130, false}}},
        {"a dropped comment does not matter", std::string(125, 'x') + " ; a comment past the end\n",
         {{std::string(125, 'x') + " ; a ", false}}},
        {"a string open at the cut matters", std::string(128, 'x') + "'ab  '\n", {{std::string(128, 'x') + "'a", true}}},
        {"NUL and CR among the first 130 are not counted", std::string("\0\r", 2) + x130 + "\n", {{x130, false}}},
        {"a long last line without its new-line", x130 + "x", {{x130, true}}},
        {"a cut line between short ones", "a\n" + x130 + "xyz\nb\n" + x130 + "\n",
         {{"a", false}, {x130, true}, {"b", false}, {x130, false}}},
    };
    for (bool refuse : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.title) + (refuse ? " (read through the buffer)" : " (kept in its block)"));
            AsmFolder folder;
            folder.Write("p.asm", c.bytes);
            host::Console console = host::Console::captured();
            FileAccess files{console};
            GivingUpHeap heap;
            heap.refuse = refuse;
            SourceInput source(heap, files);
            heap.source = &source;
            auto lines = [&source]() {
                std::vector<Line> out;
                for (;;) {
                    source.KeepLine();
                    if (source.ReadFileLine() < 0) return out;
                    std::string text(source.Text());
                    EXPECT_EQ(text.back(), '\n');
                    out.push_back({text.substr(0, text.size() - 1), source.line_cut});
                }
            };
            source.OpenMain(folder.path("p.asm"));
            EXPECT_EQ(lines(), c.lines);
            EXPECT_EQ(source.Replaying(), !refuse);
            source.StartSecondPass(folder.path("p.asm"));
            EXPECT_EQ(lines(), c.lines);
        }
    }
}

TEST(SourceInput, TheSecondPassReadsTheStoredCopy) {
    AsmFolder folder;
    folder.Write("p.asm", "one\ntwo\n");
    Reader r;
    r.source.OpenMain(folder.path("p.asm"));
    EXPECT_EQ(r.Lines(), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(r.source.Replaying());
    folder.Write("p.asm", "changed\n");  // the file is not read again
    r.source.StartSecondPass(folder.path("p.asm"));
    EXPECT_EQ(r.Lines(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(r.source.LineNumber(), 2u);
}

// The second pass reads a line as the first pass's scan left it: a character
// put back in its place reaches the stored copy; a change of the line's
// length, which the copy cannot take in place, gives the store up.
TEST(SourceInput, AChangeTheScanMadeReachesTheStoredCopy) {
    AsmFolder folder;
    folder.Write("p.asm", "ab\ncd\n");
    for (bool same_length : {true, false}) {
        SCOPED_TRACE(same_length ? "a character replaced" : "the line cut short");
        Reader r;
        r.source.OpenMain(folder.path("p.asm"));
        r.source.KeepLine();
        ASSERT_EQ(r.source.ReadFileLine(), 0);
        EXPECT_EQ(r.source.TakeChar(), 'a');
        r.source.UngetChar(same_length ? 'Z' : 0);
        EXPECT_EQ(r.Lines(), (std::vector<std::string>{"cd"}));
        EXPECT_EQ(r.source.Replaying(), same_length);
        r.source.StartSecondPass(folder.path("p.asm"));
        EXPECT_EQ(r.Lines(), (std::vector<std::string>{same_length ? "Zb" : "ab", "cd"}));
    }
}

TEST(SourceInput, WithoutTheStoreTheMainFileIsReadAgain) {
    AsmFolder folder;
    folder.Write("p.asm", "one\ntwo\n");
    Reader r;
    r.source.OpenMain(folder.path("p.asm"));
    r.source.KeepLine();
    ASSERT_EQ(r.source.ReadFileLine(), 0);
    EXPECT_EQ(r.source.ReleaseStore(), 0);
    EXPECT_EQ(r.source.ReleaseStore(), -1);  // given up once only
    r.Lines();
    EXPECT_FALSE(r.source.Replaying());
    folder.Write("p.asm", "changed\n");
    r.source.StartSecondPass(folder.path("p.asm"));
    EXPECT_EQ(r.Lines(), (std::vector<std::string>{"changed"}));
}

TEST(SourceInput, IncludeFramesKeepTheIncludersPlaceAndConditions) {
    AsmFolder folder;
    folder.Write("p.asm", "main1\nmain2\n");
    folder.Write("i.lib", "inc1\n");
    Reader r;
    r.source.OpenMain(folder.path("p.asm"));
    r.source.KeepLine();
    ASSERT_EQ(r.source.ReadFileLine(), 0);
    EXPECT_FALSE(r.source.LineFromInclude());
    r.source.PushInclude(folder.path("i.lib"), host::IdentityOf(folder.path("i.lib")), host::OpenRead(folder.path("i.lib")),
                         IfStack{1, 0});
    EXPECT_TRUE(r.source.IncludeOpen());
    EXPECT_FALSE(r.source.LineFromInclude());  // the INCLUDE line itself came from the includer
    EXPECT_EQ(r.source.FileName(), folder.path("i.lib"));
    EXPECT_EQ(r.Lines(), (std::vector<std::string>{"inc1"}));
    EXPECT_TRUE(r.source.LineFromInclude());
    IfStack conditions;
    EXPECT_TRUE(r.source.PopInclude(conditions));
    EXPECT_EQ(conditions, (IfStack{1, 0}));
    EXPECT_EQ(r.source.FileName(), folder.path("p.asm"));
    EXPECT_EQ(r.source.LineNumber(), 1u);
    EXPECT_EQ(r.Lines(), (std::vector<std::string>{"main2"}));
    EXPECT_FALSE(r.source.PopInclude(conditions));
    EXPECT_EQ(r.heap.refused_must_succeed, 0);
}

// The second pass replays the lines in the order the first pass read them,
// an INCLUDE file's end where the first pass met it: when the second pass
// opens the INCLUDE frame again, the end closes it; when it does not (its
// condition went the other way), the included lines come as the includer's
// and the end ends the main file there.
TEST(SourceInput, TheReplayKeepsTheFirstPassOrder) {
    AsmFolder folder;
    folder.Write("p.asm", "m1\nm2\nm3\n");
    folder.Write("i.lib", "i1\ni2\n");
    for (bool again : {true, false}) {
        SCOPED_TRACE(again ? "the INCLUDE taken again" : "the INCLUDE not taken");
        Reader r;
        r.source.OpenMain(folder.path("p.asm"));
        auto line = [&r]() {
            r.source.KeepLine();
            if (r.source.ReadFileLine() < 0) return std::string("(end)");
            std::string text(r.source.Text());
            return text.substr(0, text.size() - 1);
        };
        IfStack conditions;
        EXPECT_EQ(line(), "m1");
        EXPECT_EQ(line(), "m2");
        r.source.PushInclude(folder.path("i.lib"), host::IdentityOf(folder.path("i.lib")),
                             host::OpenRead(folder.path("i.lib")), IfStack{});
        EXPECT_EQ(r.Lines(), (std::vector<std::string>{"i1", "i2"}));
        EXPECT_TRUE(r.source.PopInclude(conditions));
        EXPECT_EQ(r.Lines(), (std::vector<std::string>{"m3"}));
        ASSERT_TRUE(r.source.Replaying());

        r.source.StartSecondPass(folder.path("p.asm"));
        EXPECT_EQ(line(), "m1");
        EXPECT_EQ(line(), "m2");
        if (again) {
            r.source.PushInclude(folder.path("i.lib"), host::IdentityOf(folder.path("i.lib")), nullptr, IfStack{});
            EXPECT_EQ(r.Lines(), (std::vector<std::string>{"i1", "i2"}));
            EXPECT_TRUE(r.source.PopInclude(conditions));
            EXPECT_EQ(r.Lines(), (std::vector<std::string>{"m3"}));
        } else {
            EXPECT_EQ(r.Lines(), (std::vector<std::string>{"i1", "i2"}));
            EXPECT_EQ(line(), "(end)");  // the end stays where it is
        }
    }
}

TEST(SourceInput, ScanningTheLine) {
    Reader r;
    r.source.SetLine("  ab;c\n");
    r.source.SkipRun([](int c) { return c == ' '; });
    EXPECT_EQ(r.source.ScanPos(), 2u);
    EXPECT_EQ(r.source.PeekChar(1), 'b');
    EXPECT_EQ(r.source.TakeChar(), 'a');
    EXPECT_EQ(r.source.TextFrom(2), "a");
    r.source.UngetChar('Z');
    EXPECT_EQ(r.source.TakeChar(), 'Z');
    r.source.SkipLine();
    EXPECT_EQ(r.source.TakeChar(), '\n');
    EXPECT_TRUE(r.source.AtLineEnd());
    EXPECT_EQ(r.source.PeekChar(5), -1);  // past the end of the text
}

// The line scanner of the operand fields the lexer does not read: it moves
// the scan only, stops at the new-line, a NUL or a stop character, and never
// reads past the line.
TEST(SourceInput, TheLineScanner) {
    Reader r;
    r.source.SetLine(" \t: MaCro_1 x\n");
    EXPECT_EQ(r.source.BlanksAhead(), 2u);
    EXPECT_EQ(r.source.PeekChar(2), ':');
    EXPECT_EQ(r.source.WordAhead(r.source.BlanksAhead(3), false), "MaCro_1");
    EXPECT_FALSE(r.source.RestIsBlankOrComment());
    r.source.SetLine("a-b\t,c\n");
    EXPECT_EQ(r.source.WordAhead(0, false), "a");
    EXPECT_EQ(r.source.WordAhead(0, true), "a-b");  // a definition's words run to a blank
    std::string taken;
    for (int c; (c = r.source.TakeUnless(',')) >= 0;) taken.push_back(static_cast<char>(c));
    EXPECT_EQ(taken, "a-b\t");
    EXPECT_TRUE(r.source.TakeIf(','));
    EXPECT_FALSE(r.source.TakeIf(','));
    EXPECT_EQ(r.source.TakeUnless(','), 'c');
    EXPECT_EQ(r.source.TakeUnless(','), -1);  // the new-line stays
    EXPECT_EQ(r.source.ScanPos(), 6u);
    struct Rest {
        const char* text;
        int after_blanks;
    };
    for (const Rest& rest : {Rest{"   \n", '\n'}, Rest{" ; comment\n", ';'}, Rest{"", -1}}) {
        r.source.SetLine(rest.text);
        EXPECT_TRUE(r.source.RestIsBlankOrComment()) << rest.text;
        r.source.SkipBlanks();
        EXPECT_EQ(r.source.PeekChar(), rest.after_blanks) << rest.text;
    }
    r.source.SetLine(std::string(200, 'x'));  // cut to the buffer; the scan stops at its end
    EXPECT_EQ(r.source.WordAhead(0, false).size(), kLineBufferSize - 1);
}

// The same program assembled from the stored copy and from the files read
// again when the store had to be given up.
TEST(SourceStore, ReplayAndRereadGiveTheSameModule) {
    AsmFolder folder;
    std::string source = "\tCSEG\n\tINCLUDE '" + folder.path("defs") + "'\nSTART:\tLDA #VALUE\n";
    for (int i = 0; i < 1200; ++i) source += "\tNOP\t; a comment that makes the stored copy grow\n";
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

    // Budget for the reserved records, two read buffers and a little more: the
    // main file, larger than that, cannot be kept in its block. Each record is charged with an eighth more for its block of records and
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
