// Names as the programs show them: which bytes become "\xNN".
#include <gtest/gtest.h>

#include <string>

#include "objfmt/name_text.h"

using objfmt::NameEscapes;
using objfmt::ShownName;

namespace {

struct ShownCase {
    std::string name;
    const char* console;  // NameEscapes::Controls
    const char* word;     // NameEscapes::AllButGraphic
};

TEST(ShownName, ControlBytesAlwaysAndTheRestForAWord) {
    const ShownCase cases[] = {
        {"MUL16", "MUL16", "MUL16"},
        {"\x1B[2J", "\\x1B[2J", "\\x1B[2J"},
        {"A\rB\nC", "A\\x0DB\\x0AC", "A\\x0DB\\x0AC"},
        {std::string("N\0L", 3), "N\\x00L", "N\\x00L"},
        {"x\x7F", "x\\x7F", "x\\x7F"},
        {"a\\x1B", "a\\\\x1B", "a\\\\x1B"},  // a backslash never reads as an escape
        {"my prog", "my prog", "my\\x20prog"},
        {"caf\xC3\xA9", "caf\xC3\xA9", "caf\\xC3\\xA9"},
        {"", "", ""},
    };
    for (const ShownCase& c : cases) {
        EXPECT_EQ(ShownName(c.name), c.console) << c.console;
        EXPECT_EQ(ShownName(c.name, NameEscapes::AllButGraphic), c.word) << c.word;
    }
}

}  // namespace
