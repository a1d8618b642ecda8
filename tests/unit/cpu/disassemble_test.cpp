// One instruction as text, with and without names for its addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/disassemble.h"

namespace cpu {
namespace {

struct Case {
    std::vector<uint8_t> bytes;
    uint16_t address;
    Profile profile;
    const char* text;
    uint8_t length;
};

TEST(Disassemble, EveryModeAsWritten) {
    const Profile W = Profile::W65C02S, N = Profile::Nmos6502, C = Profile::Cmos65C02;
    const Case cases[] = {
        {{0xEA}, 0x0200, W, "NOP", 1},
        {{0x0A}, 0x0200, W, "ASL A", 1},
        {{0xA9, 0x0F}, 0x0200, W, "LDA #$0F", 2},
        {{0xA5, 0x12}, 0x0200, W, "LDA $12", 2},
        {{0xB5, 0x12}, 0x0200, W, "LDA $12,X", 2},
        {{0xB6, 0x12}, 0x0200, W, "LDX $12,Y", 2},
        {{0xAD, 0x34, 0x12}, 0x0200, W, "LDA $1234", 3},
        {{0xBD, 0x34, 0x12}, 0x0200, W, "LDA $1234,X", 3},
        {{0xB9, 0x34, 0x12}, 0x0200, W, "LDA $1234,Y", 3},
        {{0x6C, 0xFF, 0x02}, 0x0200, W, "JMP ($02FF)", 3},
        {{0xA1, 0x12}, 0x0200, W, "LDA ($12,X)", 2},
        {{0xB1, 0x12}, 0x0200, W, "LDA ($12),Y", 2},
        {{0xB2, 0x12}, 0x0200, W, "LDA ($12)", 2},
        {{0x7C, 0x00, 0x30}, 0x0200, W, "JMP ($3000,X)", 3},
        {{0xD0, 0xFE}, 0x0200, W, "BNE $0200", 2},                 // a branch to itself
        {{0x80, 0x7F}, 0x0200, W, "BRA $0281", 2},                 // furthest forward
        {{0x10, 0x80}, 0x0010, W, "BPL $FF92", 2},                 // back past zero wraps
        {{0x3F, 0x12, 0xFD}, 0x02FD, W, "BBR3 $12,$02FD", 3},      // to itself
        {{0xFF, 0x80, 0x00}, 0x0300, W, "BBS7 $80,$0303", 3},
        {{0x77, 0x20}, 0x0200, W, "RMB7 $20", 2},
        {{0xCB}, 0x0200, W, "WAI", 1},
        // An opcode the profile lacks: what the CMOS parts execute, or a byte on the NMOS part.
        {{0xCB}, 0x0200, C, "NOP", 1},
        {{0x77, 0x20}, 0x0200, C, "NOP", 1},
        {{0x5C, 0x34, 0x12}, 0x0200, W, "NOP $1234", 3},
        {{0x02, 0x12}, 0x0200, W, "NOP #$12", 2},
        {{0x64, 0x12}, 0x0200, N, ".BYTE $64", 1},
        {{0x02}, 0x0200, N, ".BYTE $02", 1},
        // Cut short by the end of the bytes.
        {{0xAD, 0x34}, 0x0200, W, ".BYTE $AD", 1},
        {{}, 0x0200, W, "", 0},
    };
    for (const Case& c : cases) {
        Instruction got = Disassemble(c.bytes, c.address, c.profile);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.length, c.length) << c.text;
    }
}

// Addresses go through the namer, immediates never; an empty name keeps the number.
TEST(Disassemble, NamesForAddresses) {
    AddressNamer namer = [](uint16_t address) -> std::string {
        if (address == 0x1234) return "table";
        if (address == 0x1235) return "table+1";
        if (address == 0x0012) return "ptr";
        if (address == 0x0200) return "loop";
        return "";
    };
    const Profile W = Profile::W65C02S;
    struct Named {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    const Named cases[] = {
        {{0xBD, 0x35, 0x12}, "LDA table+1,X"},
        {{0xB1, 0x12}, "LDA (ptr),Y"},
        {{0xA9, 0x12}, "LDA #$12"},
        {{0xD0, 0xFE}, "BNE loop"},
        {{0x8F, 0x12, 0xFD}, "BBS0 ptr,loop"},
        {{0x20, 0x00, 0x30}, "JSR $3000"},
    };
    for (const Named& c : cases) EXPECT_EQ(Disassemble(c.bytes, 0x0200, W, namer).text, c.text);
}

}  // namespace
}  // namespace cpu
