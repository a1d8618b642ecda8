// The run shell the four programs share: help and version, the out-of-memory
// conversion, the fatal exit's status, and the status after the last flush.
#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/fault_hook.h"
#include "host/fatal.h"
#include "host/heap_budget.h"
#include "host/run_shell.h"
#include "host/version.h"

namespace {

constexpr host::ProgramTexts kTexts{"tvx", "TVX v1", "Usage: tvx file\n"};

// What the shell called, in order.
struct Calls {
    std::string seen;
    host::RunPhases Phases(std::function<int()> run) {
        return {.run = [this, run] {
                    seen += "run ";
                    return run();
                },
                .out_of_memory = [this]() -> int {
                    seen += "oom ";
                    throw host::FatalExit(7);
                },
                .fatal_end = [this] { seen += "fatal "; },
                .after_flush = [this](int status) {
                    seen += "flushed(" + std::to_string(status) + ")";
                    return status;
                }};
    }
};

TEST(RunShell, HelpAndVersionRunNoPhase) {
    for (const char* arg : {"--help", "--version"}) {
        SCOPED_TRACE(arg);
        host::Console console = host::Console::captured();
        Calls calls;
        EXPECT_EQ(host::RunProgram(console, {arg}, &kTexts, calls.Phases([] { return 1; })), 0);
        EXPECT_EQ(calls.seen, "flushed(0)");
        std::string want;
        host::AppendCrlf(want, std::string(arg) == "--help" ? "Usage: tvx file\n" : host::VersionLine("tvx", "TVX v1"));
        EXPECT_EQ(console.OutText(), want);
    }
    // A program that reads its own options runs its phases for them.
    host::Console console = host::Console::captured();
    Calls calls;
    EXPECT_EQ(host::RunProgram(console, {"--help"}, nullptr, calls.Phases([] { return 0; })), 0);
    EXPECT_EQ(calls.seen, "run flushed(0)");
    EXPECT_EQ(console.OutText(), "");
}

// Help or version that cannot reach standard output is a failed run with its reason.
TEST(RunShell, LostHelpOrVersionFails) {
    for (const char* arg : {"--help", "--version"}) {
        SCOPED_TRACE(arg);
        host::Console console = host::Console::captured();
        host::FailNthWrite lost("CON", 1, EBADF);
        console.set_fault_hook(&lost);
        Calls calls;
        EXPECT_EQ(host::RunProgram(console, {arg}, &kTexts, calls.Phases([] { return 0; })), 1);
        EXPECT_EQ(calls.seen, "flushed(1)");
        EXPECT_EQ(console.ErrText(), "tvx: cannot write to standard output (Bad file descriptor)\r\n");
    }
}

// Each way a run ends, and the calls the shell makes on the way.
TEST(RunShell, EachEndGivesItsStatus) {
    struct Case {
        const char* what;
        std::function<int()> run;
        int status;
        const char* seen;
    } cases[] = {
        {"a normal end", [] { return 3; }, 3, "run flushed(3)"},
        {"a fatal error", []() -> int { throw host::FatalExit(255); }, 255, "run fatal flushed(255)"},
        {"the host out of memory", []() -> int { throw std::bad_alloc(); }, 7, "run oom fatal flushed(7)"},
        {"the budget spent", []() -> int { throw host::HeapExhausted(); }, 7, "run oom fatal flushed(7)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::Console console = host::Console::captured();
        Calls calls;
        EXPECT_EQ(host::RunProgram(console, {"prog"}, &kTexts, calls.Phases(c.run)), c.status);
        EXPECT_EQ(calls.seen, c.seen);
    }
}

// The status after the flush is the program's to decide (tvdump's lost output),
// and a program without after_flush or fatal_end keeps the run's own status.
TEST(RunShell, AfterTheFlush) {
    host::Console console = host::Console::captured();
    EXPECT_EQ(host::RunProgram(console, {}, nullptr,
                               {.run = [] { return 0; },
                                .out_of_memory = [] { return 1; },
                                .after_flush = [](int status) { return status + 1; }}),
              1);
    EXPECT_EQ(host::RunProgram(console, {}, nullptr,
                               {.run = []() -> int { throw std::bad_alloc(); }, .out_of_memory = [] { return 4; }}),
              4);
    EXPECT_EQ(host::RunProgram(console, {}, nullptr,
                               {.run = []() -> int { throw host::FatalExit(9); }, .out_of_memory = [] { return 4; }}),
              9);
}

}  // namespace
