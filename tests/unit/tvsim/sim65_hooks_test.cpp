// sim65's hooks on memory and registers set by hand; the values are those sim65
// 2.19 gives (a write of "hello" from $0310 through the stack at $0300 leaves
// AX = 5 and the stack pointer at $0304) or follow its hooks' steps.
#include <gtest/gtest.h>

#include <memory>

#include "scratch_folder.h"
#include "tvsim/sim65_hooks.h"

namespace {

class Sim65Hooks : public tvkit_test::ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        hooks.stack_pointer = 0x00;
        SetWord(0x00, 0x0300);
    }
    void SetWord(uint16_t at, uint16_t value) {
        m->mem[at] = static_cast<uint8_t>(value);
        m->mem[uint16_t(at + 1)] = static_cast<uint8_t>(value >> 8);
    }
    uint16_t Word(uint16_t at) const { return static_cast<uint16_t>(m->mem[at] | (m->mem[uint16_t(at + 1)] << 8)); }
    void Text(uint16_t at, std::string_view text) {
        for (size_t i = 0; i <= text.size(); ++i) m->mem[at + i] = i < text.size() ? uint8_t(text[i]) : 0;
    }
    // A JSR from $0200 to the hook with AX and Y; the hook's outcome.
    tvsim::HookOutcome Call(uint16_t hook, uint16_t ax, uint8_t y = 0) {
        m->s = 0xFD;
        m->mem[0x1FE] = 0x02;  // the JSR's address + 2, low byte on top
        m->mem[0x1FF] = 0x02;
        m->pc = hook;
        m->a = static_cast<uint8_t>(ax);
        m->x = static_cast<uint8_t>(ax >> 8);
        m->y = y;
        return tvsim::CallSim65Hook(*m, hooks, io);
    }
    uint16_t AX() const { return static_cast<uint16_t>(m->a | (m->x << 8)); }

    host::Console console = host::Console::captured();
    host::RunFiles run_files;
    host::HeapBudget heap;
    std::string input = "xyz";
    tvsim::GuestIo io{console, run_files, heap, &input};
    tvsim::Sim65Hooks hooks;
    std::unique_ptr<tvsim::Machine> m = std::make_unique<tvsim::Machine>();
};

TEST_F(Sim65Hooks, WriteTakesBufferAndFileFromTheStackAndReturns) {
    SetWord(0x300, 0x0310);  // buffer
    SetWord(0x302, 1);       // standard output
    Text(0x310, "hello");
    tvsim::HookOutcome o = Call(0xFFF7, 5);
    EXPECT_EQ(o.result, tvsim::HookResult::Return);
    EXPECT_EQ(console.OutText(), "hello");
    EXPECT_EQ(AX(), 5);
    EXPECT_EQ(Word(0x00), 0x0304);
    EXPECT_EQ(m->pc, 0x0203);
    EXPECT_EQ(m->s, 0xFF);
    SetWord(0x00, 0x0300);
    SetWord(0x302, 2);
    Call(0xFFF7, 2);
    EXPECT_EQ(console.ErrText(), "he");
    SetWord(0x00, 0x0300);
    SetWord(0x302, 9);  // not open
    Call(0xFFF7, 2);
    EXPECT_EQ(AX(), 0xFFFF);
}

TEST_F(Sim65Hooks, ReadFillsTheBufferFromStandardInput) {
    SetWord(0x300, 0x0500);
    SetWord(0x302, 0);
    Call(0xFFF6, 2);
    EXPECT_EQ(AX(), 2);
    EXPECT_EQ(m->mem[0x500], 'x');
    EXPECT_EQ(m->mem[0x501], 'y');
    SetWord(0x00, 0x0300);
    Call(0xFFF6, 5);
    EXPECT_EQ(AX(), 1);
    EXPECT_EQ(m->mem[0x500], 'z');
    SetWord(0x00, 0x0300);
    Call(0xFFF6, 5);
    EXPECT_EQ(AX(), 0);
}

TEST_F(Sim65Hooks, ArgsBuildsArgvBelowTheStackOnce) {
    hooks.args = {"prog", "ab"};
    SetWord(0x00, 0x0400);
    Call(0xFFF8, 0x0380);
    EXPECT_EQ(AX(), 2);
    // argv: three words from $03FA; "prog" below it at $03F5, "ab" at $03F2.
    EXPECT_EQ(Word(0x380), 0x03FA);
    EXPECT_EQ(Word(0x3FA), 0x03F5);
    EXPECT_EQ(Word(0x3FC), 0x03F2);
    EXPECT_EQ(Word(0x3FE), 0x0000);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m->mem[0x3F5])), "prog");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m->mem[0x3F2])), "ab");
    EXPECT_EQ(Word(0x00), 0x03F2);
    // sim65 hands the arguments out once: a second call finds none.
    Call(0xFFF8, 0x0380);
    EXPECT_EQ(AX(), 0);
    EXPECT_EQ(Word(0x380), 0x03F0);
    EXPECT_EQ(Word(0x00), 0x03F0);
}

TEST_F(Sim65Hooks, OpenWriteCloseAndReadAFile) {
    Text(0x600, "f.txt");
    auto open = [&](unsigned flags) {
        SetWord(0x00, 0x0300);
        SetWord(0x300, static_cast<uint16_t>(flags));  // Y = 4: no mode, the flags on top
        SetWord(0x302, 0x0600);
        Call(0xFFF4, 0, 4);
        EXPECT_EQ(Word(0x00), 0x0304);
        return AX();
    };
    EXPECT_EQ(open(0x01), 0xFFFF);  // not there yet
    EXPECT_EQ(open(0x32), 3);        // O_WRONLY | O_CREAT | O_TRUNC
    Text(0x610, "hello");
    SetWord(0x300, 0x0610);
    SetWord(0x302, 3);
    SetWord(0x00, 0x0300);
    Call(0xFFF7, 5);
    EXPECT_EQ(AX(), 5);
    Call(0xFFF5, 3);
    EXPECT_EQ(AX(), 0);
    Call(0xFFF5, 3);
    EXPECT_EQ(AX(), 0xFFFF);  // closed already
    EXPECT_EQ(ReadText("f.txt"), "hello");
    EXPECT_EQ(open(0x01), 3);
    SetWord(0x300, 0x0700);
    SetWord(0x302, 3);
    SetWord(0x00, 0x0300);
    Call(0xFFF6, 100);
    EXPECT_EQ(AX(), 5);
    EXPECT_EQ(m->mem[0x704], 'o');
    EXPECT_EQ(open(0x52), 0xFFFF);  // appending is refused
    EXPECT_EQ(open(0x03), 0xFFFF);  // so is reading and writing
    EXPECT_EQ(open(0xB2), 0xFFFF);  // O_EXCL: the file exists
    EXPECT_TRUE(io.CloseAll().empty());
}

TEST_F(Sim65Hooks, ExitAndALongName) {
    m->a = 42;
    tvsim::HookOutcome o = Call(0xFFF9, 42);
    EXPECT_EQ(o.result, tvsim::HookResult::Exit);
    EXPECT_EQ(o.status, 42);
    EXPECT_EQ(m->pc, 0xFFF9);
    for (uint16_t a = 0x1000; a < 0x1500; ++a) m->mem[a] = 'n';
    SetWord(0x300, 0x01);
    SetWord(0x302, 0x1000);
    o = Call(0xFFF4, 0, 4);
    EXPECT_EQ(o.result, tvsim::HookResult::Failed);
    EXPECT_EQ(o.error, "the name given to the open hook at $1000 is longer than 1023 bytes");
}

}  // namespace
