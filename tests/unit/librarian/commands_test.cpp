// The command line, command files, switches, listing and error reports.
#include <map>

#include "librarian_fixture.h"

namespace tvr_test {
namespace {

// The usage text, from the golden file of the usage case.
const std::string kUsage = tvkit_test::CaseFile("tvr/usage/expected/stderr");

// The modules of the command tests; each has bytes of its own.
class CommandTest : public LibrarianTest {
protected:
    void SetUp() override {
        LibrarianTest::SetUp();
        mods_ = {{"A", ModuleBytes("A", {1})},       {"B", ModuleBytes("B", {2, 3})},
                 {"C", ModuleBytes("C")},            {"X1", ModuleBytes("X1", {4})},
                 {"X2", ModuleBytes("X2", {5, 6, 7})}, {"Y", ModuleBytes("Y", {8})},
                 {"A'", ModuleBytes("A", {9, 9})}};
        WriteFile("lib.rel", library({"A", "B", "C"}));
        WriteFile("x.rel", library({"X1", "X2"}));
        WriteFile("y.rel", library({"Y"}));
    }
    // A REL file of the named fixture modules in this order.
    Bytes library(std::initializer_list<const char*> names) {
        Bytes out;
        for (const char* n : names) out.insert(out.end(), mods_[n].begin(), mods_[n].end());
        out.push_back(0x9E);
        return out;
    }
    std::map<std::string, Bytes> mods_;
};

TEST_F(CommandTest, UsageWithTheLibraryNameAlone) {
    RunResult r = tvr({"lib"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, kUsage);
}

struct OrderCase {
    std::vector<std::string> args;
    std::initializer_list<const char*> result;  // the library's modules afterwards
};

// Each switch rearranges the list as the commands before it left it.
TEST_F(CommandTest, SwitchesRearrangeTheList) {
    const OrderCase cases[] = {
        {{"-a", "x", "y"}, {"A", "B", "C", "X1", "X2", "Y"}},
        {{"-i", "B", "x", "y"}, {"A", "X1", "X2", "Y", "B", "C"}},
        {{"-i", "A", "y"}, {"Y", "A", "B", "C"}},
        {{"-r", "B", "x"}, {"A", "X1", "X2", "C"}},
        {{"-r", "B"}, {"A", "C"}},
        {{"-r", "A", "-a", "y"}, {"B", "C", "Y"}},
        {{"-d", "A", "C", "-a", "x"}, {"B", "X1", "X2"}},
        {{"-a", "x", "-i", "X2", "y", "-d", "B"}, {"A", "C", "X1", "Y", "X2"}},
    };
    for (const OrderCase& c : cases) {
        WriteFile("lib.rel", library({"A", "B", "C"}));
        std::vector<std::string> args = {"lib"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = tvr(args);
        EXPECT_EQ(r.status, 0) << args[1] << r.err;
        EXPECT_EQ(ReadFile("lib.rel"), library(c.result)) << args[1];
    }
}

// Upper-case switches with names attached work like "-d C -a x".
TEST_F(CommandTest, AttachedNamesAndUpperCaseSwitches) {
    RunResult r = tvr({"lib", "-D", "C", "-Ax"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile("lib.rel"), library({"A", "B", "X1", "X2"}));
}

// Of two modules with one name, the first in list order is meant.
TEST_F(CommandTest, TheFirstOfTwoModulesOfOneNameIsMeant) {
    const OrderCase cases[] = {
        {{"-d", "A"}, {"B", "A'"}},
        {{"-r", "A", "y"}, {"Y", "B", "A'"}},
        {{"-i", "A", "y"}, {"Y", "A", "B", "A'"}},
        {{"-d", "A", "A"}, {"B"}},
    };
    for (const OrderCase& c : cases) {
        WriteFile("lib.rel", library({"A", "B", "A'"}));
        std::vector<std::string> args = {"lib"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = tvr(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile("lib.rel"), library(c.result)) << c.args[0];
    }
    WriteFile("lib.rel", library({"A", "B", "A'"}));
    ASSERT_EQ(tvr({"lib", "-e", "A"}).status, 0);
    EXPECT_EQ(ReadFile("A.rel"), library({"A"}));
}

TEST_F(CommandTest, DeleteThenExtract) {
    RunResult r = tvr({"lib", "-d", "A", "-e", "B"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kBanner + "\r\nReading lib.rel\r\nExtracting B\r\nReconstructing lib.rel\r\n");
    EXPECT_EQ(ReadFile("B.rel"), library({"B"}));
    EXPECT_EQ(ReadFile("lib.rel"), library({"B", "C"}));
}

// A module named after a device is extracted to the device: NUL.rel discards it
// and no file of that name appears.
TEST_F(CommandTest, AModuleNamedAfterADeviceIsExtractedToTheDevice) {
    WriteFile("dev.rel", RelFile({ModuleBytes("NUL", {1, 2})}));
    RunResult r = tvr({"dev", "-e", "NUL"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kBanner + "\r\nReading dev.rel\r\nExtracting NUL\r\n");
    EXPECT_FALSE(exists("NUL.rel"));
    EXPECT_FALSE(exists("nul.rel"));
}

struct ErrorCase {
    std::vector<std::string> args;
    std::string err;
};

// Every error ends the run with 255 and leaves the library as it was.
TEST_F(CommandTest, ErrorsLeaveTheLibraryUntouched) {
    WriteFile("empty.rel", {});
    Bytes cut = mods_["Y"];
    WriteFile("cut.rel", cut);  // no EndFile
    cut.pop_back();
    WriteFile("cut2.rel", cut);  // ends inside EndModule
    const ErrorCase cases[] = {
        {{"A"}, "\r\nError 8 -- No switch preceding \"A\"\r\n"},
        {{"-m", "A"}, "\r\nError 8 -- No switch preceding \"A\"\r\n"},
        {{"-d", "A", "-d", "Z"}, "\r\nError 6 -- Module \"Z\" is not in the library\r\n"},
        {{"-a", "x", "-e", "Z"}, "\r\nError 6 -- Module \"Z\" is not in the library\r\n"},
        {{"-a", "x", "-i", "Z", "y"}, "\r\nError 6 -- Module \"Z\" is not in the library\r\n"},
        {{"-a", "x", "-z"}, "\r\nError 7 -- Unknown switch:  'z'\r\n" + kUsage},
        {{"-d", "A", "-Z"}, "\r\nError 7 -- Unknown switch:  'z'\r\n" + kUsage},
        {{"-d", "A", "-"}, "\r\nError 7 -- Unknown switch:  ''\r\n" + kUsage},
        {{"-a", "x", "empty"}, "\r\nError 5 -- empty.rel is not a proper .REL file\r\n"},
        {{"-a", "cut"}, "\r\nError 5 -- cut.rel is not a proper .REL file\r\n"},
        {{"-a", "cut2.rel"}, "\r\nError 5 -- cut2.rel is not a proper .REL file\r\n"},
        {{"-a", "x", "missing"}, "\r\nError 2 -- Cannot open:  missing.rel\r\n"},
        {{"-d", "A", "-f", "nofile"}, "\r\nError 2 -- Cannot open:  nofile.tvr\r\n"},
    };
    for (const ErrorCase& c : cases) {
        std::vector<std::string> args = {"lib"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = tvr(args);
        EXPECT_EQ(r.status, 255) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(ReadFile("lib.rel"), library({"A", "B", "C"})) << c.err;
        EXPECT_FALSE(exists("lib.bak"));
        EXPECT_FALSE(exists("lib.$$$"));
    }
}

TEST_F(CommandTest, AnEmptyLibraryFileIsNotARelFile) {
    WriteFile("lib.rel", {});
    RunResult r = tvr({"lib", "-m"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 5 -- lib.rel is not a proper .REL file\r\n");
}

// Nested command files, any white space, quotes dropped, long words cut to 127.
TEST_F(CommandTest, CommandFilesNestAndWordsAreCut) {
    std::string long_name(127, 'q');
    WriteFile(long_name + ".rel", library({"Y"}));
    WriteText("outer.tvr", "-a\t\"x\"\r\n-f inner\f-d X1");
    WriteText("inner.tvr", "-a " + long_name + "zzzz\v-m");
    RunResult r = tvr({"lib", "-ff", "-m", "-foute", "r.tvr"});
    // "-ff" reads the word "f"; the missing file is reported with its built name.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 2 -- Cannot open:  f.tvr\r\n");

    r = tvr({"lib", "-f", "outer", "-m"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kBanner + "\r\nReading lib.rel\r\nReading x.rel\r\nReading " + long_name +
                         ".rel\r\n"
                         "\r\nModules in library:\r\n\r\n"
                         "A       B       C       X1      X2      Y       \r\n\r\n"
                         "\r\nModules in library:\r\n\r\n"
                         "A       B       C       X2      Y       \r\n\r\n"
                         "Reconstructing lib.rel\r\n");
    EXPECT_EQ(ReadFile("lib.rel"), library({"A", "B", "C", "X2", "Y"}));
}

// A command file that names itself, directly or through another, is not opened again.
TEST_F(CommandTest, ACommandFileCycleIsRefused) {
    // Each -f stands last in its file, so the file holding it has ended.
    WriteText("one.tvr", "-a x -f two");
    WriteText("two.tvr", "-f one.tvr");
    WriteText("self.tvr", "-f self -a y");
    for (const char* start : {"one", "self"}) {
        RunResult r = tvr({"lib", "-f", start});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, std::string("\r\nError 2 -- Cannot open:  ") + start + ".tvr\r\n");
        EXPECT_EQ(ReadFile("lib.rel"), library({"A", "B", "C"}));
    }
    // The same file read twice one after the other is no cycle.
    WriteText("add.tvr", "-a y");
    RunResult r = tvr({"lib", "-f", "add", "-f", "add"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile("lib.rel"), library({"A", "B", "C", "Y", "Y"}));
}

// -f leaves no switch behind, so a name at the start of a command file is error 8.
TEST_F(CommandTest, ANameAfterACommandFileHasNoSwitch) {
    WriteText("cmd.tvr", "x");
    RunResult r = tvr({"lib", "-a", "y", "-f", "cmd"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 8 -- No switch preceding \"x\"\r\n");
    EXPECT_EQ(ReadFile("lib.rel"), library({"A", "B", "C"}));
}

// Nine names to a row in eight columns; a listing-only run writes nothing.
TEST_F(CommandTest, ListingOnlyLeavesLibraryAndBackupAlone) {
    Bytes lib;
    std::string row1, row2;
    for (int i = 0; i < 10; ++i) {
        std::string name = "MOD" + std::to_string(i);
        Bytes m = ModuleBytes(name);
        lib.insert(lib.end(), m.begin(), m.end());
        (i < 9 ? row1 : row2) += name + "    ";
    }
    lib.push_back(0x9E);
    WriteFile("big.rel", lib);
    WriteText("big.bak", "old backup");
    RunResult r = tvr({"big", "-m", "-e", "MOD3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kBanner + "\r\nReading big.rel\r\n\r\nModules in library:\r\n\r\n" + row1 +
                         "\r\n" + row2 + "\r\n\r\nExtracting MOD3\r\n");
    EXPECT_EQ(ReadFile("big.rel"), lib);
    EXPECT_EQ(ReadFile("big.bak"), Bytes({'o', 'l', 'd', ' ', 'b', 'a', 'c', 'k', 'u', 'p'}));
    EXPECT_FALSE(exists("big.$$$"));
}

TEST_F(CommandTest, ANewLibraryOnlyListedIsNotCreated) {
    RunResult r = tvr({"fresh", "-m"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + "\r\nNew library:  fresh.rel\r\n\r\nModules in library:\r\n\r\n"
                               "No modules.\r\n\r\n");
    EXPECT_FALSE(exists("fresh.rel"));
}

// Names from a REL file may hold any byte; the listing shows control bytes
// escaped, so that a name never clears the screen or forges a line.
TEST_F(CommandTest, TheListingShowsControlBytesEscaped) {
    WriteFile("lib.rel", RelFile({ModuleBytes("\x1B[2J"), ModuleBytes("A\rB\n"), ModuleBytes("OK")}));
    RunResult r = tvr({"lib", "-q", "-m"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\r\nModules in library:\r\n\r\n\\x1B[2J A\\x0DB\\x0AOK      \r\n\r\n");
}

TEST_F(CommandTest, RunningOutOfTheBudgetIsErrorOne) {
    RunResult r = tvr({"lib", "-a", "x"}, 200);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 1 -- ** Out of Memory **\a\r\n");
    EXPECT_EQ(ReadFile("lib.rel"), library({"A", "B", "C"}));
}

}  // namespace
}  // namespace tvr_test
