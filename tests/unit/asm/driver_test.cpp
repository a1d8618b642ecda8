// A run from end to end: the usage text, a missing source, the default outputs,
// an output that would replace an input, the summary and exit status, and the
// line limit of the fuzz targets.
#include <gtest/gtest.h>

#include <string>

#include "asm_harness.h"
#include "fuzz/assembler_walk.h"
#include "scratch_folder.h"

namespace tvx::testing {
namespace {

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

}  // namespace
}  // namespace tvx::testing
