// Expansions: frames pushed and popped around the caller's conditions, and
// the two substitution passes with arguments, LOCAL names and symbol values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/input/macro_expansion.h"
#include "asm_harness.h"

namespace tvx::testing {
namespace {

// A store with definitions, the frames over it, and a symbol table for values.
struct Fixture {
    TestHeap heap{1 << 20};
    MacroStore store{heap};
    Expansions expansions{store, heap};
    SymbolTable symbols;
    IfStack conditions;
    LineBuffer line{};

    // Stores a definition: its kind, formal names (each ended by a 0 byte) and body lines.
    MacroPos Define(char kind, const std::string& formals, const std::string& body) {
        uint32_t block = store.StartDefinition();
        store.StoreByte(static_cast<uint8_t>(kind));
        store.StoreByte(0);
        store.StoreText(formals + "\n" + body);
        store.StoreByte(0);
        store.StopStoring();
        return store.DefinitionStart(block);
    }
    // Every line of the innermost body, each built by both passes.
    std::vector<std::string> Lines(unsigned radix = 16) {
        std::vector<std::string> lines;
        while (!expansions.BodyUsedUp()) {
            expansions.BuildLine(symbols, radix, line);
            lines.emplace_back(line.data());
        }
        return lines;
    }
};

TEST(Expansions, ParametersTakeTheArgumentsInOrder) {
    Fixture f;
    f.expansions.Push(f.Define('M', std::string("A\0B\0", 4),
                               "\tLDA\t#A#\n\tLDX\t\\##B#\n\tDB\t#C#1\n\tDB\t#B\n"),
                      f.conditions, true);
    f.expansions.Innermost().arguments = std::string("X\0 Y\0\n", 6);
    // #C# is no parameter: nothing; "\#" keeps the "#"; #B runs to the line's end.
    EXPECT_EQ(f.Lines(), (std::vector<std::string>{"\tLDA\tX\n", "\tLDX\t# Y\n", "\tDB\t1\n", "\tDB\t Y\n"}));
}

TEST(Expansions, MissingArgumentsAreEmpty) {
    Fixture f;
    f.expansions.Push(f.Define('M', std::string("P\0Q\0", 4), "\tDB\t1#Q#,#P#\n"), f.conditions, true);
    f.expansions.Innermost().arguments = std::string("5\0\n", 3);
    EXPECT_EQ(f.Lines(), std::vector<std::string>{"\tDB\t1,5\n"});
}

TEST(Expansions, ValuesInTheRadixGiven) {
    Fixture f;
    f.symbols.InsertRecord("COUNT", ReservedId::None, 255, SymFixed, true);
    f.symbols.InsertRecord("EXT", ReservedId::None, 7, SymExternal, true);
    f.symbols.InsertRecord("LDA", ReservedId::None, 9, SymReserved, true);
    MacroPos def = f.Define('M', "", "\tDB\t.COUNT.,.NONE.,.EXT.,.LDA.,1\\.5\n\tDB\t.COUNT\n");
    // Reserved, external and unknown names give 0; a backslash keeps the ".".
    f.expansions.Push(def, f.conditions, true);
    EXPECT_EQ(f.Lines(16), (std::vector<std::string>{"\tDB\tFF,0,0,0,1.5\n", "\tDB\tFF\n"}));
    f.expansions.Pop(f.conditions);
    f.expansions.Push(def, f.conditions, true);
    EXPECT_EQ(f.Lines(2)[0], "\tDB\t11111111,0,0,0,1.5\n");
}

TEST(Expansions, LocalNamesAreNumberedAcrossExpansions) {
    Fixture f;
    MacroPos def = f.Define('M', std::string("L\0", 2), "#A#: #L# #B#\n");
    std::vector<std::string> built;
    for (int call = 0; call < 2; ++call) {
        f.expansions.Push(def, f.conditions, true);
        f.expansions.Innermost().arguments = std::string("arg\0\n", 5);
        f.expansions.OpenLocals() = std::string("A\0L\0B\0\n", 7);
        f.expansions.CountLocals(3);
        built.push_back(f.Lines()[0]);
        f.expansions.DropLocals();
        f.expansions.Pop(f.conditions);
    }
    // A formal name comes before a LOCAL name of the same spelling.
    EXPECT_EQ(built, (std::vector<std::string>{"??0000: arg ??0002\n", "??0003: arg ??0005\n"}));
    f.expansions.RestartLocalNumbers();
    f.expansions.Push(def, f.conditions, true);
    f.expansions.OpenLocals() = std::string("A\0\n", 3);
    f.expansions.CountLocals(1);
    EXPECT_EQ(f.Lines()[0], "??0000:  \n");
}

TEST(Expansions, EachPassKeeps131Characters) {
    Fixture f;
    f.symbols.InsertRecord("W", ReservedId::None, 0xFFFF, SymFixed, true);
    std::string arg(100, 'x');
    // 16 binary digits per value: 8 values make 128, the ninth is cut after 3.
    std::string values;
    for (int i = 0; i < 9; ++i) values += ".W.";
    f.expansions.Push(f.Define('M', std::string("A\0", 2), "#A##A#!\n" + values + "\n"), f.conditions, true);
    f.expansions.Innermost().arguments = arg + std::string("\0\n", 2);
    std::vector<std::string> lines = f.Lines(2);
    EXPECT_EQ(lines[0], std::string(131, 'x') + "\n");
    std::string ones;
    for (int i = 0; i < 131; ++i) ones += '1';
    EXPECT_EQ(lines[1], ones + "\n");
}

TEST(Expansions, FramesKeepTheCallersConditionsAndListing) {
    Fixture f;
    MacroPos def = f.Define('R', "", "\tNOP\n");
    f.conditions = IfStack{1, 0};
    f.expansions.Push(def, f.conditions, false);
    EXPECT_TRUE(f.conditions.empty());  // the expansion starts with no open condition
    f.conditions = IfStack{1};
    f.expansions.Push(def, f.conditions, true);
    f.expansions.Innermost().repeat_count = 2;
    EXPECT_EQ(f.Lines(), std::vector<std::string>{"\tNOP\n"});
    EXPECT_TRUE(f.expansions.Repeat());  // the second repetition reads the body again
    EXPECT_FALSE(f.expansions.BodyUsedUp());
    EXPECT_EQ(f.Lines().size(), 1u);
    EXPECT_FALSE(f.expansions.Repeat());
    f.conditions = IfStack{0, 0, 0};
    EXPECT_TRUE(f.expansions.Pop(f.conditions));
    EXPECT_EQ(f.conditions, IfStack{1});
    EXPECT_FALSE(f.expansions.Pop(f.conditions));
    EXPECT_EQ(f.conditions, (IfStack{1, 0}));
    EXPECT_FALSE(f.expansions.Active());
}

TEST(Expansions, AnEmptyBodyIsNeverRepeated) {
    Fixture f;
    f.expansions.Push(f.Define('R', "", ""), f.conditions, true);
    f.expansions.Innermost().repeat_count = 1000;
    EXPECT_TRUE(f.expansions.BodyEmpty());
    EXPECT_FALSE(f.expansions.Repeat());
}

}  // namespace
}  // namespace tvx::testing
