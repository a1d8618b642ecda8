// The linker's outputs: put in place only when complete, ended by their first
// failed write, never over another file of the run; inputs that could not be
// read twice; segments that do not fit below 0x10000.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "link_test_support.h"

namespace tvk_test {
namespace {

class LinkOutputsTest : public LinkerTest {
protected:
    // One module with two bytes of CSEG, so that the HEX file has one data record.
    void WriteMain() {
        RelBuilder rel;
        rel.Module("MAIN", 2).Bytes({0xEA, 0x60}).End();
        WriteFile("m.rel", rel.File());
    }
    // The names in the folder, so that a left-over temporary shows.
    std::vector<std::string> names() const {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(LinkOutputsTest, TheFirstFailedWriteEndsTheHexFile) {
    WriteMain();
    WriteText("m.hex", "previous\r\n");
    host::FailNthWrite full("m.hex", 1, ENOSPC);
    hook = &full;
    EXPECT_EQ(link("m -ns"), 1);
    EXPECT_EQ(err, crlf("\nError 3 -- Close error on:  m.hex\n"));
    EXPECT_EQ(full.seen(), 1);  // no end record after the lost record
    EXPECT_EQ(ReadFile("m.hex"), "previous\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"m.hex", "m.rel"}));
}

TEST_F(LinkOutputsTest, AFatalErrorKeepsTheFinishedOutputsAndRemovesTheOneBeingWritten) {
    WriteMain();
    WriteText("m.hex", "previous\r\n");
    host::FailNthWrite full("m.xrf", 1, ENOSPC);  // the cross-reference file, while the HEX file is open
    hook = &full;
    EXPECT_EQ(link("m -m -x -ns"), 1);
    EXPECT_EQ(err, crlf("\nError 3 -- Close error on:  m.xrf\n"));
    EXPECT_NE(ReadFile("m.map").find(crlf("Modules:\n\n\tModule:\tMAIN")), std::string::npos);
    EXPECT_EQ(ReadFile("m.hex"), "previous\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"m.hex", "m.map", "m.rel"}));
}

TEST_F(LinkOutputsTest, AKillLeavesThePreviousFile) {
    WriteMain();
    WriteText("m.hex", "previous\r\n");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        class Kill : public host::FaultHook {
            int BeforeRename(std::string_view, std::string_view name) override {
                if (name == "m.hex") ::raise(SIGKILL);
                return 0;
            }
        } kill;
        hook = &kill;
        link("m -ns");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFile("m.hex"), "previous\r\n");
}

TEST_F(LinkOutputsTest, TwoOutputsUnderOneName) {
    WriteMain();
    EXPECT_EQ(link("m -m out.y -h out.y -ns"), 1);
    EXPECT_EQ(err, crlf("\nError 2 -- Cannot open:  out.y\n"));
    // The map, written and closed during allocation, stays.
    EXPECT_NE(ReadFile("out.y").find(crlf("Modules:\n\n\tModule:\tMAIN")), std::string::npos);
}

TEST_F(LinkOutputsTest, AnOutputNeverReplacesItsOwnCommandFile) {
    WriteMain();
    WriteText("build.tvk", "m -ns\n");
    EXPECT_EQ(link("-f build -m build.tvk"), 1);
    EXPECT_EQ(err, crlf("\nError 2 -- Cannot open:  build.tvk\n"));
    EXPECT_EQ(ReadFile("build.tvk"), "m -ns\n");
}

TEST_F(LinkOutputsTest, ALostConsoleIsAFailedWrite) {
    WriteMain();
    host::FailNthWrite lost("CON", 1, EIO);
    hook = &lost;
    EXPECT_EQ(link("m -h con: -ns"), 1);
    EXPECT_EQ(err, crlf("\nError 3 -- Close error on:  con:\n"));
}

// An input that is not a regular file cannot be read in both passes: it is
// refused before anything waits on it. The run is made in a child process that
// an alarm ends, so that a run which waits fails the test instead of hanging it.
TEST_F(LinkOutputsTest, AnInputThatIsNotARegularFileIsRefused) {
    ASSERT_EQ(::mkfifo("pipe.rel", 0600), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"pipe", "\nError 2 -- Cannot open:  pipe.rel\n"},
        {"m -l pipe", "\nError 2 -- Cannot open:  pipe.rel\n"},
    };
    RelBuilder rel;
    rel.Module("MAIN", 3).Chain("PIPED", AddressType::CodeRelative, 0).End();
    WriteFile("m.rel", rel.File());
    for (const auto& [command, want] : cases) {
        SCOPED_TRACE(command);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10);
            int status = link(command);
            ::_exit(status == 1 && err == crlf(want) ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

struct FitCase {
    const char* title;
    const char* options;
    std::function<void(RelBuilder&)> modules;
    const char* error;  // empty: the link succeeds
};

const char kData[] = "\x04";

const FitCase kFitCases[] = {
    {"two modules of 40,000 bytes of CSEG", "",
     [](RelBuilder& r) { r.Module("A", 40000).End().Module("B", 40000).End(); }, "CSEG"},
    {"CSEG given at F000 with 0x1001 bytes", "-c F000", [](RelBuilder& r) { r.Module("A", 0x1001).End(); },
     "CSEG"},
    {"CSEG ending exactly at FFFF, nothing after it", "-c F000", [](RelBuilder& r) { r.Module("A", 0x1000).End(); },
     ""},
    {"DSEG behind a CSEG that fills memory", "",
     [](RelBuilder& r) { r.Module("A", 0xFFFF, 2).End(); }, "DSEG"},
    {"COMMON behind DSEG", "-d FF00", [](RelBuilder& r) { r.Module("A", 0, 0xF0).Common("BLK", 0x20).End(); },
     "COMMON"},
    {"CSEG behind ASEG code at the top", "",
     [](RelBuilder& r) {
         r.Module("A", 1).Org(AddressType::Absolute, 0xFFFF).Bytes({0}).End();
     },
     "CSEG"},
    {"a DATA space whose parts add up past 16 bits", "",
     [](RelBuilder& r) {
         r.Module("A").Common(kData, 0x8000).End();
         r.Module("B").Common(kData, 0x8000).End();
     },
     "DATA"},
};

TEST_F(LinkOutputsTest, WhatDoesNotFitBelow64KIsError17) {
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(c.title);
        RelBuilder rel;
        c.modules(rel);
        WriteFile("big.rel", rel.File());
        std::filesystem::remove("big.hex");
        int status = link(std::string("big -ns ") + c.options);
        if (*c.error) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(err, crlf(std::string("\nError 17 -- ") + c.error + " does not fit below 0x10000\n"));
            EXPECT_FALSE(exists("big.hex"));
        } else {
            EXPECT_EQ(status, 0) << err;
        }
    }
}

}  // namespace
}  // namespace tvk_test
