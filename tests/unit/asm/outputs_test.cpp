// How the assembler's outputs are written: in place only when complete, ended
// by their first failed write, and an exit status of 255 for any output the run
// meant to write and did not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "host/fatal.h"
#include "host/files.h"
#include "host/fault_hook.h"
#include "tests/unit/asm/asm_harness.h"

namespace tvx {
namespace {

using testing::AsmFolder;
using testing::RunResult;

// 70 bytes at $100: three data records and the end record.
const std::string kProgram = "\tORG $100\n\tDS 0\n" + [] {
    std::string s;
    for (int i = 0; i < 70; ++i) s += "\tNOP\n";
    return s;
}() + "\tEND\n";

std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Runs tvx6502 in-process with a fault hook in its console.
RunResult RunWithHook(const AsmFolder& folder, std::vector<std::string> args, host::FaultHook* hook) {
    host::Console console = host::Console::captured();
    console.set_fault_hook(hook);
    args.insert(args.begin(), folder.path("p.asm"));
    RunResult r;
    r.status = tvx::Run(console, args);
    r.out = console.OutText();
    r.err = console.ErrText();
    return r;
}

// The names in the folder, so that a left-over temporary shows.
std::vector<std::string> NamesIn(const AsmFolder& folder) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(folder.folder()))
        v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

TEST(AssemblerOutputs, AFailedWriteEndsTheHexFile) {
    AsmFolder folder;
    folder.Write("p.asm", kProgram);
    folder.Write("p.hex", "previous\r\n");
    host::FailNthWrite full(folder.path("p.hex"), 2, ENOSPC);  // the second record is lost
    RunResult r = RunWithHook(folder, {}, &full);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(full.seen(), 2);  // nothing was written after the failure, no end record either
    EXPECT_NE(r.err.find("Close error on:  " + folder.path("p.hex") + "\r\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\r\n0 errors\r\n"), std::string::npos);
    EXPECT_EQ(text_of(folder.Read("p.hex")), "previous\r\n");
    EXPECT_TRUE(folder.exists("p.sym"));  // the other outputs are written as usual
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"p.asm", "p.hex", "p.sym"}));
}

TEST(AssemblerOutputs, AnOutputTakesItsNameOnlyWhenComplete) {
    AsmFolder folder;
    folder.Write("p.asm", kProgram);
    folder.Write("p.hex", "previous\r\n");
    class Hold : public host::FaultHook {
    public:
        explicit Hold(const AsmFolder& f) : folder_(f) {}
        int BeforeRename(std::string_view temp, std::string_view name) override {
            if (name == folder_.path("p.hex")) {
                held_final_ = text_of(folder_.Read("p.hex"));
                std::vector<uint8_t> bytes;
                host::ReadWholeFile(temp, bytes);
                held_temp_ = text_of(bytes);
            }
            return 0;
        }
        const AsmFolder& folder_;
        std::string held_final_, held_temp_;
    } hold(folder);
    RunResult r = RunWithHook(folder, {}, &hold);
    EXPECT_EQ(r.status, 0);
    const std::string hex = text_of(folder.Read("p.hex"));
    EXPECT_EQ(hold.held_final_, "previous\r\n");
    EXPECT_EQ(hold.held_temp_, hex);
    EXPECT_EQ(hex.substr(hex.size() - 13), ":00000001FF\r\n");
}

TEST(AssemblerOutputs, AFatalErrorLeavesNoPartialOutput) {
    AsmFolder folder;
    folder.Write("p.asm", "\tCSEG\n" + kProgram);
    folder.Write("p.rel", "previous");
    // The run ends at once while the REL module and the cross-reference file are open.
    class Stop : public host::FaultHook {
    public:
        int BeforeWrite(std::string_view, size_t) override { throw host::FatalExit(255); }
    } stop;
    RunResult r = RunWithHook(folder, {"-x"}, &stop);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(text_of(folder.Read("p.rel")), "previous");
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"p.asm", "p.rel"}));
}

TEST(AssemblerOutputs, AKilledRunLeavesThePreviousFile) {
    AsmFolder folder;
    folder.Write("p.asm", kProgram);
    folder.Write("p.hex", "previous\r\n");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        class Kill : public host::FaultHook {
        public:
            int BeforeWrite(std::string_view name, size_t) override {
                if (name.size() > 4 && name.substr(name.size() - 4) == ".hex" && ++writes_ == 2) ::raise(SIGKILL);
                return 0;
            }
            int writes_ = 0;
        } kill;
        RunWithHook(folder, {}, &kill);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(text_of(folder.Read("p.hex")), "previous\r\n");
}

TEST(AssemblerOutputs, AnOutputThatCannotBeCreatedGivesItsReasonAndStatus255) {
    AsmFolder folder;
    folder.Write("p.asm", kProgram);
    RunResult r = folder.run("p.asm", {"-h" + folder.path("nosuchdir/p.hex")});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("\r\nCannot open:  " + folder.path("nosuchdir/p.hex") +
                         " -- No such file or directory\r\nContinuing without this file...\r\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("\r\n0 errors\r\n"), std::string::npos);
    EXPECT_TRUE(folder.exists("p.sym"));
}

TEST(AssemblerOutputs, TwoOutputsUnderOneName) {
    AsmFolder folder;
    folder.Write("p.asm", kProgram);
    const std::string out = folder.path("out.x");
    RunResult r = folder.run("p.asm", {"-h", out, "-s", out});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("\r\nCannot open:  " + out +
                         " -- Same file as another file of this run\r\nContinuing without this file...\r\n"),
              std::string::npos)
        << r.err;
    const std::string hex = text_of(folder.Read("out.x"));
    EXPECT_EQ(hex.substr(0, 9), ":20010000");  // the HEX file, written first, is kept
    EXPECT_EQ(hex.substr(hex.size() - 13), ":00000001FF\r\n");
}

TEST(AssemblerOutputs, AConsoleOutputThatIsLostIsAFailedWrite) {
    AsmFolder folder;
    folder.Write("p.asm", kProgram);
    const std::vector<std::string> listing_on_console[] = {{"-p", "con:", "-nh", "-ns"}, {"-c", "-nh", "-ns"}};
    for (const auto& args : listing_on_console) {
        host::FailNthWrite lost("CON", 1, EIO);
        EXPECT_EQ(RunWithHook(folder, args, &lost).status, 255) << args[0];
    }
    // Progress lines alone are no output of the run.
    host::FailNthWrite lost("CON", 1, EIO);
    EXPECT_EQ(RunWithHook(folder, {"-nh", "-ns"}, &lost).status, 0);
}

// An error-free run with -e removes an error file of an earlier run under the
// name it derives itself; a name typed after -e, a run without -e, and a
// derived name that is the source itself leave the file alone.
TEST(AssemblerOutputs, AnErrorFreeRunRemovesAStaleErrorFile) {
    struct Case {
        const char* what;
        const char* source;  // the source's name in the folder
        std::vector<std::string> options;
        const char* stale;   // the file an earlier run left
        bool removed;
    };
    const Case cases[] = {
        {"the derived name", "e.asm", {"-e"}, "e.err", true},
        {"a name typed after -e", "e.asm", {"-e", "errors.txt"}, "errors.txt", false},
        {"no -e", "e.asm", {}, "e.err", false},
        {"the derived name is the source", "x.err", {"-e"}, "x.err", false},
    };
    for (const Case& c : cases) {
        AsmFolder folder;
        folder.Write(c.source, "\tNOP\n\tEND\n");
        if (std::string(c.stale) != c.source) folder.Write(c.stale, "old errors\r\n");
        std::vector<std::string> options = c.options;
        if (options.size() == 2) options[1] = folder.path(options[1]);
        RunResult r = folder.run(c.source, options);
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out << r.err;
        EXPECT_EQ(folder.exists(c.stale), !c.removed) << c.what;
    }
    // With an error the file is this run's.
    AsmFolder folder;
    folder.Write("e.asm", "\tNOP 1\n\tEND\n");
    folder.Write("e.err", "old errors\r\n");
    EXPECT_EQ(folder.run("e.asm", {"-e"}).status, 255);
    EXPECT_NE(text_of(folder.Read("e.err")).find("Error 4:"), std::string::npos);
}

}  // namespace
}  // namespace tvx
