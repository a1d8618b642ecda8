// Warnings: a name alone on an indented line, a line cut at 130 characters, a
// PUBLIC or EXTRN name cut to 6 characters, a macro defined again; and the
// error for two names that the cut makes one. A warning goes to standard
// error in the second pass while -w is on, and changes nothing else: each
// source is assembled with -w and with -nw, and every output, the standard
// output and the status must agree byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "asm_harness.h"
#include "objfmt/bit_reader.h"
#include "objfmt/item_reader.h"

namespace tvx::testing {
namespace {

// Every output a run may write, with the options that ask for each one.
const std::vector<std::string> kOutputs = {"t.rel", "t.hex", "t.sym", "t.prn", "t.xrf", "t.err"};
const std::vector<std::string> kAllOutputs = {"-p", "-x", "-e"};

struct Outcome {
    RunResult run;
    std::vector<std::vector<uint8_t>> files;  // in the order of kOutputs; empty when absent
    // The error file's text: the error messages of the run.
    std::string Errors() const { return std::string(files[5].begin(), files[5].end()); }
};

Outcome Assemble(const AsmFolder& folder, std::vector<std::string> options, uint64_t heap_limit) {
    for (const std::string& name : kOutputs) std::remove(folder.path(name).c_str());
    options.insert(options.end(), kAllOutputs.begin(), kAllOutputs.end());
    Outcome o;
    o.run = folder.run("t.asm", options, heap_limit);
    for (const std::string& name : kOutputs) o.files.push_back(folder.Read(name));
    return o;
}

struct Warned {
    unsigned line;
    const char* text;          // "Warning n:  message"
    const char* file = "t.asm";  // the file the line belongs to
};

// The -w run's standard output less the progress lines that only -w prints.
std::string LessProgress(std::string out, const std::vector<std::string>& progress) {
    for (const std::string& p : progress) {
        size_t at = out.find(p);
        EXPECT_NE(at, std::string::npos) << p;
        if (at != std::string::npos) out.erase(at, p.size());
    }
    return out;
}

// Assembles the source with -w and with -nw; the -w run's standard error must
// hold the warnings in this order, in front of the error total that both runs
// print, and nothing else may differ but the progress lines that -w prints
// (the INCLUDE files read, the source read again). Returns the -w run.
Outcome CheckWarnings(const AsmFolder& folder, const std::string& source, const std::vector<Warned>& warned,
                      std::vector<std::string> options = {}, const std::vector<std::string>& progress = {},
                      uint64_t heap_limit = host::HeapBudget::kDefaultLimit) {
    folder.Write("t.asm", source);
    Outcome on = Assemble(folder, options, heap_limit);
    options.push_back("-nw");
    Outcome off = Assemble(folder, options, heap_limit);
    std::string expected;
    for (const Warned& w : warned)
        expected += folder.path(w.file) + ": Line " + std::to_string(w.line) + ": " + w.text + "\r\n";
    EXPECT_EQ(on.run.err, expected + off.run.err) << source;
    EXPECT_EQ(off.run.err.find("Warning"), std::string::npos) << off.run.err;
    EXPECT_EQ(LessProgress(on.run.out, progress), off.run.out) << source;
    EXPECT_EQ(on.run.status, off.run.status) << source;
    for (size_t i = 0; i < kOutputs.size(); ++i) EXPECT_EQ(on.files[i], off.files[i]) << kOutputs[i] << "\n" << source;
    return on;
}

// 123 characters: a DB of sixty ones, so that a line that goes on is cut after 7 more.
std::string LongDb() {
    std::string line = "\tDB\t1";
    for (int i = 1; i < 60; ++i) line += ",1";
    return line;
}

TEST(Warnings, NameAloneOnAnIndentedLine) {
    AsmFolder folder;
    Outcome o = CheckWarnings(folder,
                              "\tPHZ\n"
                              "\tINCA\t; with a comment\n"
                              "LABEL\n"          // first column: silent
                              "L2:\n"            // colon: silent
                              "\tL3:\n"          // colon: silent
                              "  RTSS\n"         // blanks count as indentation
                              "\tNOP\n"
                              "\tIF\t0\n\tSKIPPED\n\tENDIF\n"  // not assembled: silent
                              "M\tMACRO\n\tINBODY\n\tENDM\n"   // stored, not assembled: silent
                              "\tM\n",                          // the expansion's line is assembled
                              {{1, "Warning 1:  \"PHZ\" alone is taken as a label"},
                               {2, "Warning 1:  \"INCA\" alone is taken as a label"},
                               {6, "Warning 1:  \"RTSS\" alone is taken as a label"},
                               {14, "Warning 1:  \"INBODY\" alone is taken as a label"}});
    EXPECT_EQ(o.run.status, 0) << o.run.out;
    // The labels are defined as before: the listing's symbol table names them.
    std::string listing(o.files[3].begin(), o.files[3].end());
    EXPECT_NE(listing.find("0000 PHZ"), std::string::npos) << listing;
    EXPECT_NE(listing.find("0001 INBODY"), std::string::npos) << listing;
}

TEST(Warnings, LineCutAt130Characters) {
    const std::string db = LongDb();
    ASSERT_EQ(db.size(), 123u);
    AsmFolder folder;
    folder.Write("part.lib", "\tNOP\n" + db + ",2,3,4,5\n");
    CheckWarnings(folder,
                  db + ",2,3,4,5\n"                             // 131 characters: ",5" loses the 5
                  + db + "\t\t;" + std::string(40, 'c') + "\n"  // only comment is cut
                  + db + std::string(7, ' ') + ";" + std::string(40, ';') + "\n"  // the comment starts at the cut
                  + db + std::string(30, ' ') + "\n"            // only blanks are cut
                  + db + std::string(30, ' ') + "2\n"           // blanks and a value
                  + "\tDB\t'" + std::string(140, 'A') + "'\n"   // inside a string
                  + "\tDB\t'" + std::string(125, ' ') + "'\t\t\n"  // the closing quote and blanks
                  + "\tINCLUDE\t'" + folder.path("part") + "'\n"
                  + "\tNOP\n",
                  {{1, "Warning 2:  Line longer than 130 characters - the rest is ignored"},
                   {5, "Warning 2:  Line longer than 130 characters - the rest is ignored"},
                   {6, "Warning 2:  Line longer than 130 characters - the rest is ignored"},
                   {7, "Warning 2:  Line longer than 130 characters - the rest is ignored"},
                   // the INCLUDE file's line, named with its own file name and number
                   {2, "Warning 2:  Line longer than 130 characters - the rest is ignored", "part.lib"}},
                  {}, {"Reading " + folder.path("part.lib") + "\r\n"});
}

// The second pass reads the files again when the stored copy had to be given
// up: the cut lines are found in the files themselves then.
TEST(Warnings, LineCutWhenTheSourceIsReadAgain) {
    std::string source;
    for (int i = 0; i < 1000; ++i) source += "\tNOP\t; a comment that makes the stored copy grow\n";
    source += LongDb() + ",2,3,4,5\n";
    AsmFolder folder;
    folder.Write("t.asm", source);
    // The smallest budget (in steps of 4 KiB) that the run survives holds the
    // reserved records and the read buffer, but not the 50 KB stored copy.
    uint64_t budget = 4096;
    while (folder.run("t.asm", {"-nw"}, budget).err.find("Out of Memory") != std::string::npos && budget < (1u << 20))
        budget += 4096;
    CheckWarnings(folder, source, {{1001, "Warning 2:  Line longer than 130 characters - the rest is ignored"}}, {},
                  {"\r\nUnable to store input file in memory\r\nReopening " + folder.path("t.asm") +
                   " for second pass\r\n\r\n"},
                  budget);
}

// The names of the EntrySymbol and ChainExternal items of a REL file.
void NamesOf(const std::vector<uint8_t>& rel, std::vector<std::string>& entries, std::vector<std::string>& externals) {
    objfmt::BitReader bits(rel);
    objfmt::LinkItem item;
    while (objfmt::ReadItem(bits, item) == objfmt::ReadStatus::Ok) {
        if (item.kind != objfmt::ItemKind::Special) continue;
        if (item.code == objfmt::LinkItemCode::EndFile) break;
        if (item.code == objfmt::LinkItemCode::EntrySymbol) entries.emplace_back(item.NameView());
        if (item.code == objfmt::LinkItemCode::ChainExternal) externals.emplace_back(item.NameView());
    }
    std::sort(entries.begin(), entries.end());  // the items follow the hash chains
}

TEST(Warnings, PublicAndExternalNamesCutTo6Characters) {
    AsmFolder folder;
    Outcome o = CheckWarnings(folder,
                              "\tPUBLIC\tPRINTHEX8,SHORT6,SHORT\n"
                              "\tEXTRN\tPUTCHARACTER\n"
                              "\tCSEG\n"
                              "PRINTHEX8:\tJSR\tPUTCHARACTER\n"
                              "SHORT6:\tRTS\n"
                              "SHORT:\tRTS\n"
                              "\tPUBLIC\tPRINTHEX8\n",  // declared again: warned once
                              {{1, "Warning 3:  \"PRINTHEX8\" is cut to 6 characters in the REL module"},
                               {2, "Warning 3:  \"PUTCHARACTER\" is cut to 6 characters in the REL module"}});
    EXPECT_EQ(o.run.status, 0) << o.run.out;
    std::vector<std::string> entries, externals;
    NamesOf(o.files[0], entries, externals);
    EXPECT_EQ(entries, (std::vector<std::string>{"PRINTH", "SHORT", "SHORT6"}));
    EXPECT_EQ(externals, std::vector<std::string>{"PUTCHA"});
}

TEST(Warnings, TwoNamesThatTheCutMakesOneAreAnError) {
    AsmFolder folder;
    Outcome o = CheckWarnings(folder,
                              "\tPUBLIC\tPRINTHEX8\n"
                              "\tEXTRN\tPRINTHEX16,PUTC\n"  // PRINTH is taken: error 28, no external
                              "\tCSEG\n"
                              "PRINTHEX8:\tJSR\tPUTC\n"
                              "PRINTH:\tRTS\n"
                              "\tPUBLIC\tPRINTH\n",  // PRINTH is taken by PRINTHEX8: error 28 again
                              {{1, "Warning 3:  \"PRINTHEX8\" is cut to 6 characters in the REL module"}});
    EXPECT_EQ(o.run.status, 255);
    EXPECT_EQ(errors_of(o.Errors()), (std::vector<std::string>{"28", "28"})) << o.Errors();
    const std::string path = folder.path("t.asm");
    EXPECT_NE(o.Errors().find("\tEXTRN\tPRINTHEX16,PUTC\r\n                \t     \t^\r\n" + path +
                             ": Line 2: Error 28:  Name is the same as \"PRINTHEX8\" in its first 6 characters\r\n"),
              std::string::npos)
        << o.Errors();
    EXPECT_NE(o.Errors().find(path + ": Line 6: Error 28:  Name is the same as \"PRINTHEX8\" in its first 6 characters"),
              std::string::npos);
    // The cut name keeps the first name's meaning: one entry PRINTH, and PUTC the only external.
    std::vector<std::string> entries, externals;
    NamesOf(o.files[0], entries, externals);
    EXPECT_EQ(entries, std::vector<std::string>{"PRINTH"});
    EXPECT_EQ(externals, std::vector<std::string>{"PUTC"});
    // A use of the refused external is an undefined label.
    folder.Write("u.asm", "\tEXTRN\tPRINTHEX8,PRINTHEX16\n\tCSEG\n\tJSR\tPRINTHEX16\n");
    EXPECT_EQ(errors_of(folder.run("u.asm").out), (std::vector<std::string>{"28", "12"}));
}

TEST(Warnings, MacroDefinedAgain) {
    AsmFolder folder;
    const std::string first = "SWAP\tMACRO\tA\n\tLDA\t#A#\n\tENDM\n";
    Outcome o = CheckWarnings(folder,
                              first + "SWAP\tMACRO\tB\n\tLDX\t#B#\n\tENDM\n" +
                                  "SWAP\tREPT\n\tNOP\n\tENDM\n"  // a third time, as a repeat block
                                  "\tSWAP\t$12\n",
                              {{4, "Warning 4:  Macro \"SWAP\" defined again - its first definition is kept"},
                               {7, "Warning 4:  Macro \"SWAP\" defined again - its first definition is kept"}},
                              {"-r"});
    // The errors and the result stay: error 15 on every definition line, the first body expanded.
    EXPECT_EQ(errors_of(o.Errors()), (std::vector<std::string>{"15", "15", "15"})) << o.Errors();
    EXPECT_EQ(hex(placed_bytes(o.files[0])), "A5 12");
    // A macro defined once, and one defined first in the second pass (its IF is true there only), are silent.
    CheckWarnings(folder, first + "\tSWAP\t1\n", {});
    CheckWarnings(folder, "\tIFDEF\tLATER\nM2\tMACRO\n\tNOP\n\tENDM\n\tENDIF\nLATER:\n", {});
}

}  // namespace
}  // namespace tvx::testing
