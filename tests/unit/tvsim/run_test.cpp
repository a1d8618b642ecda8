// Whole runs in-process: the command line, the devices, the stops, the statuses,
// the reports. Programs are written here byte by byte; cycles are the data sheets'.
#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "tvsim/tvsim.h"

namespace {

using tvkit_test::RunResult;

class Run : public tvkit_test::ScratchFolderTest {
protected:
    RunResult Sim(const std::vector<std::string>& args, const std::string* input = nullptr, uint64_t heap = 0) {
        tvsim::RunSettings settings;
        settings.input = input;
        if (heap) settings.heap_limit = heap;
        return tvkit_test::RunCaptured(tvsim::Run, args, settings);
    }
    // A binary image for --load $0200.
    void Program(const std::string& name, const tvkit_test::Bytes& bytes) { WriteFile(name, bytes); }
};

TEST_F(Run, CommandLineErrorsHaveStatusTwoAndPointAtHelp) {
    Program("p.bin", {0xDB});
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "no image to run"},
        {{"p.bin", "--frob"}, "unknown option --frob"},
        {{"p.bin", "--until"}, "--until needs a value"},
        {{"p.bin", "--cycles=1"}, "--cycles takes no value"},
        {{"p.bin", "--load", "200"}, "200: not an address (write $1234, 0x1234, 1234h or a label, with +offset if need be)"},
        {{"p.bin", "--load", "$200", "--cpu", "z80"}, "unknown CPU z80 (6502, 65C02, R65C02 or W65C02S)"},
        {{"p.bin", "--format", "elf"}, "unknown image format elf (hex, sim65, prg or bin)"},
        {{"p.bin", "--load", "$200", "--expect", "A"},
         "A: not an assertion (A=$42, C=1, $0200=$12, RESULT=$1234, cycles<=1000)"},
        {{"p.bin", "--load", "$200", "--until", "DONE"}, "DONE: no such label (no --labels file given)"},
        {{"p.bin", "--load", "$200", "--max-cycles", "lots"}, "lots: not a number"},
        {{"p.bin", "--format=bin"}, "p.bin: a binary image needs --load ADDR"},
        {{"p.bin", "--load", "$200", "--sim65=$100"}, "$100 (a zero-page address): not an address (write $1234, 0x1234, 1234h or a label, with +offset if need be)"},
    };
    for (const auto& [args, message] : cases) {
        RunResult r = Sim(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("tvsim: ") + message + "\r\nTry 'tvsim --help' for more information.\r\n");
    }
}

TEST_F(Run, ImagesThatCannotBeReadHaveStatusTwo) {
    Program("p.bin", {0xDB});
    WriteText("bad.hex", ":0100000001FF\r\n");
    WriteText("bad.lbl", "LOOP = $0200\r\nwhat\r\n");
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"none.hex"}, "cannot open none.hex"},
        {{"p.bin"}, "p.bin: not Intel HEX, a sim65 program or a PRG (.prg); a binary needs --load ADDR"},
        {{"bad.hex"}, "bad.hex: line 1: checksum error"},
        {{"p.bin", "--load", "$200", "--labels", "bad.lbl"},
         "bad.lbl: line 2: not a label line (al C:0222 .LOOP, LOOP = $0222 or 0222 LOOP)"},
    };
    for (const auto& [args, message] : cases) {
        RunResult r = Sim(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.err, std::string("tvsim: ") + message + "\r\n");
    }
}

TEST_F(Run, HelpAndVersion) {
    RunResult r = Sim({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: tvsim [options] image [program arguments]\r\n", 0), 0u);
    EXPECT_NE(r.out.find("  --expect TEST"), std::string::npos);
    r = Sim({"x", "--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("tvsim (tvkit) ", 0), 0u);
}

// Each stop the machine makes, with its message and status.
TEST_F(Run, StopsSayWhereAndWhy) {
    WriteText("p.lbl", "al C:0200 .START\r\n");
    struct Case {
        tvkit_test::Bytes program;
        std::vector<std::string> more;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {{0xEA, 0xDB}, {}, 1, "tvsim: stopped at $0201 (START+1): STP\r\n"},
        {{0xEA, 0x00}, {}, 1, "tvsim: stopped at $0201 (START+1): BRK\r\n"},
        {{0xCB}, {}, 1, "tvsim: stopped at $0200 (START): WAI, and no interrupt will come\r\n"},
        {{0x80, 0xFE}, {}, 1, "tvsim: stopped at $0200 (START): BRA jumps to itself\r\n"},
        {{0x02}, {"--cpu", "6502"}, 1, "tvsim: stopped at $0200 (START): opcode $02 is not a 6502 instruction\r\n"},
        // NOP forever: 2 cycles each, so the limit of 9 is seen before the fifth.
        {{0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA}, {"--max-cycles", "9"}, 1,
         "tvsim: stopped at $0205 (START+5): the cycle limit of 9 cycles is reached\r\n"},
        {{0xEA, 0xEA, 0xEA}, {"--until", "START+2"}, 0, ""},
        {{0xEA, 0xEA, 0xEA}, {"--until", "0202h", "--expect", "cycles=4"}, 0, ""},
        {{0xEA, 0xEA, 0xEA}, {"--until", "0x202", "--expect", "cycles=5", "--expect", "PC=$0202"}, 1,
         "tvsim: expected cycles=5, found 4\r\n"},
    };
    for (const Case& c : cases) {
        Program("p.bin", c.program);
        std::vector<std::string> args = {"p.bin", "--load", "$0200", "--start", "START", "--labels", "p.lbl"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        RunResult r = Sim(args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.err, c.err);
    }
}

// --getc and --putc: copy the input to the output until a $00 (the end of the input).
TEST_F(Run, CharacterDevices) {
    // 0200 LDA $F004; BEQ $020A; STA $F001; BRA $0200; 020A STP
    Program("copy.bin", {0xAD, 0x04, 0xF0, 0xF0, 0x05, 0x8D, 0x01, 0xF0, 0x80, 0xF6, 0xDB});
    const std::string input = "hi\n";
    RunResult r = Sim({"copy.bin", "--load=$0200", "--start=$0200", "--getc=$F004", "--putc", "$F001",
                       "--until=$020A"},
                      &input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "hi\n");  // the program's bytes as they are
    EXPECT_EQ(r.err, "");
}

// The reset vector gives the start; --trace-from begins the trace there; --json and --cycles report.
TEST_F(Run, TraceFromJsonAndCounts) {
    // 0200 LDX #$02; 0202 DEX; 0203 BNE $0202; 0205 STP; vectors at $FFFC.
    tvkit_test::Bytes image(0x10000 - 0x200, 0);
    const uint8_t code[] = {0xA2, 0x02, 0xCA, 0xD0, 0xFD, 0xDB};
    std::copy(std::begin(code), std::end(code), image.begin());
    image[0xFFFC - 0x200] = 0x00;
    image[0xFFFD - 0x200] = 0x02;
    Program("rom.bin", image);
    WriteText("p.lbl", "0202 AGAIN\r\n");
    RunResult r = Sim({"rom.bin", "--load", "$0200", "--labels", "p.lbl", "--trace-from", "$0205", "--json",
                       "--cycles"});
    EXPECT_EQ(r.status, 1);
    // LDX 2, DEX 2, BNE taken 3, DEX 2, BNE not taken 2: 11 cycles before STP, 14 after.
    EXPECT_EQ(r.err,
              "          11  $0205 AGAIN+3          STP                      A=00 X=00 Y=00 S=FD P=nv-BdIZc\r\n"
              "tvsim: stopped at $0205 (AGAIN+3): STP\r\n"
              "tvsim: 14 cycles, 6 instructions\r\n");
    EXPECT_EQ(r.out,
              "{\"stop\": \"stp\", \"status\": 1, \"pc\": 517, \"label\": \"AGAIN+3\", \"a\": 0, \"x\": 0, \"y\": 0, "
              "\"s\": 253, \"p\": 54, \"flags\": \"nv-BdIZc\", \"cycles\": 14, \"instructions\": 6, \"cpu\": "
              "\"W65C02S\", \"failures\": []}\r\n");
}

// sim65's exit hook gives the status, unless an assertion fails.
TEST_F(Run, ExitHookStatusAndFailedExpect) {
    // 0200 LDA #$2A; JSR $FFF9
    Program("p.bin", {0xA9, 0x2A, 0x20, 0xF9, 0xFF});
    RunResult r = Sim({"p.bin", "--load", "$200", "--start", "$200", "--sim65"});
    EXPECT_EQ(r.status, 42);
    EXPECT_EQ(r.err, "");
    // The trace shows the hook's call; sim65's reset state: S and P cleared (P reads $30).
    r = Sim({"p.bin", "--load", "$200", "--start", "$200", "--sim65", "--trace"});
    EXPECT_EQ(r.status, 42);
    EXPECT_EQ(r.err,
              "           0  $0200                  LDA #$2A                 A=00 X=00 Y=00 S=00 P=nv-Bdizc\r\n"
              "           2  $0202                  JSR $FFF9                A=2A X=00 Y=00 S=00 P=nv-Bdizc\r\n"
              "           8  $FFF9                  sim65 hook exit          A=2A X=00 Y=00 S=FE P=nv-Bdizc\r\n");
    r = Sim({"p.bin", "--load", "$200", "--start", "$200", "--sim65", "--expect", "A=$2B"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tvsim: expected A=$2B, found $2A\r\n");
    // Without the hooks the JSR lands on $FFF9, which holds $00 (BRK).
    r = Sim({"p.bin", "--load", "$200", "--start", "$200"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tvsim: stopped at $FFF9: BRK\r\n");
}

// A return from a hook onto the --until address ends the run there.
TEST_F(Run, UntilRightAfterAHook) {
    // 0200 LDX #$FF; TXS; LDA #$00; LDX #$00; JSR $FFF7 (write of 0 bytes); 020A STP
    Program("p.bin", {0xA2, 0xFF, 0x9A, 0xA9, 0x00, 0xA2, 0x00, 0x20, 0xF7, 0xFF, 0xDB});
    RunResult r = Sim({"p.bin", "--load", "$200", "--start", "$200", "--sim65", "--until", "$020A"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST_F(Run, RunningOutOfTheBudget) {
    Program("p.bin", {0xDB});
    RunResult r = Sim({"p.bin", "--load", "$200"}, nullptr, 100000);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tvsim: out of memory\r\n");
}

TEST_F(Run, TheTraceFileAndItsFailures) {
    Program("p.bin", {0xEA, 0xDB});
    RunResult r = Sim({"p.bin", "--load", "$200", "--start", "$200", "--trace=t.trc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadText("t.trc"),
              "           0  $0200                  NOP                      A=00 X=00 Y=00 S=FD P=nv-BdIzc\r\n"
              "           2  $0201                  STP                      A=00 X=00 Y=00 S=FD P=nv-BdIzc\r\n");
    // The trace may not replace the image.
    r = Sim({"p.bin", "--load", "$200", "--trace=p.bin"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("tvsim: cannot create p.bin", 0), 0u);
    EXPECT_EQ(ReadBytes("p.bin"), (tvkit_test::Bytes{0xEA, 0xDB}));
}

// --memory writes all 64 KiB as they are when the run stops; it may not replace an input.
TEST_F(Run, TheMemoryFile) {
    // 0200 LDA #$42; STA $0300; STP
    Program("p.bin", {0xA9, 0x42, 0x8D, 0x00, 0x03, 0xDB});
    RunResult r = Sim({"p.bin", "--load", "$200", "--start", "$200", "--memory", "m.bin"});
    EXPECT_EQ(r.status, 1);
    tvkit_test::Bytes m = ReadBytes("m.bin");
    ASSERT_EQ(m.size(), 0x10000u);
    EXPECT_EQ(tvkit_test::Bytes(m.begin() + 0x200, m.begin() + 0x206),
              (tvkit_test::Bytes{0xA9, 0x42, 0x8D, 0x00, 0x03, 0xDB}));
    EXPECT_EQ(m[0x300], 0x42);
    r = Sim({"p.bin", "--load", "$200", "--memory=p.bin"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("tvsim: cannot create p.bin", 0), 0u);
    EXPECT_EQ(ReadBytes("p.bin").size(), 6u);
}

}  // namespace
