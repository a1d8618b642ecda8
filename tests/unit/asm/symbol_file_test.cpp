// The symbol file: equal values keep the order of the list, which is by name
// when the listing sorted it and hash-chain order when it did not.
#include <gtest/gtest.h>

#include <string>

#include "asm_harness.h"

namespace tvx {
namespace {

using testing::AsmFolder;

// Chains: Q 90, ZZ 123, BB 117, AAA 135, so chain order and name order differ.
const char kSource[] = "AAA\tEQU 7\nZZ\tEQU 7\nQ\tEQU 3\nBB\tEQU 3\nLATE\t= 1\n\tDW NEVER\n";

std::string symbols_of(const std::vector<std::string>& options) {
    AsmFolder folder;
    folder.Write("t.asm", kSource);
    std::vector<std::string> args{"-nh"};
    args.insert(args.end(), options.begin(), options.end());
    folder.run("t.asm", args);
    std::vector<uint8_t> bytes = folder.Read("t.sym");
    return std::string(bytes.begin(), bytes.end());
}

TEST(SymbolFile, EqualValuesFollowTheListOrder) {
    EXPECT_EQ(symbols_of({}), "FFFF \xF4\r\n0003 Q\r\n0003 BB\r\n0007 ZZ\r\n0007 AAA\r\n");
    EXPECT_EQ(symbols_of({"-p"}), "FFFF \xF4\r\n0003 BB\r\n0003 Q\r\n0007 AAA\r\n0007 ZZ\r\n");
}

}  // namespace
}  // namespace tvx
