// --expect: reading assertions, checking them, and the failure line's two halves.
#include <gtest/gtest.h>

#include <memory>

#include "tvsim/expect.h"

namespace {

using tvsim::ExpectTarget;

// Checks assertions about a machine's registers, flags, counters and memory against one fixed
// state. SetUp fills the label table and the machine; each test then parses a text with those
// labels and either evaluates the result or turns it into the wording of a failure. Parsing needs
// only the labels, while Holds and FoundText read the machine.
class Expect : public ::testing::Test {
protected:
    void SetUp() override {
        // The label A shares its name with a register on purpose, so that the order of lookup can
        // be tested.
        ASSERT_EQ(labels.Read("RESULT = $0300\nA = $0400\n", heap), 0u);
        labels.Finish(heap);
        m->a = 0x42;
        m->x = 0x01;
        m->p = 0x35;  // C set
        m->mem[0x200] = 0x12;
        // Low byte first: the word at $0300 is 0x1234, while the byte there is 0x34.
        m->mem[0x300] = 0x34;
        m->mem[0x301] = 0x12;
        m->cycles = 1000;
        m->instructions = 300;
    }
    // Whether the text reads as an assertion, and whether it holds.
    std::optional<bool> Check(std::string_view text) {
        // An empty result means that the text was not accepted, which keeps it apart from an
        // assertion that reads well but is false.
        tvsim::ExpectParse p = tvsim::ParseExpectation(text, labels);
        if (!p.expectation) return std::nullopt;
        return tvsim::Holds(*p.expectation, *m);
    }
    host::HeapBudget heap;
    tvsim::LabelTable labels;
    std::unique_ptr<tvsim::Machine> m = std::make_unique<tvsim::Machine>();
};

TEST_F(Expect, ReadsAndChecksEachKind) {
    // The way the value is written sets the width of a memory comparison. RESULT=$34 compares one
    // byte and holds; RESULT=$0034 has four digits, so it compares the word 0x1234 and fails. The
    // decimal 4660 is 0x1234, too large for a byte, and is compared as a word. PC and S are not
    // set in SetUp, so their cases rely on a new Machine's values.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"A=$42", true},          {"a=66", true},            {"A=$41", false},        {"X!=0", true},
        {"C=1", true},            {"Z=1", false},            {"N=0", true},           {"C=2", std::nullopt},
        {"$0200=$12", true},      {"0x0200=18", true},       {"RESULT=$1234", true},  {"RESULT=$34", true},
        {"RESULT=$0034", false},  {"RESULT+1=$12", true},    {"RESULT=4660", true},   {"cycles<=1000", true},
        {"cycles<1000", false},   {"CYCLES>=1000", true},    {"instructions>299", true}, {"A=$100", std::nullopt},
        {"PC=$0000", true},       {"S=$FD", true},           {"P=$35", true},         {"A==$42", true},
        {"A", std::nullopt},      {"=1", std::nullopt},      {"A=", std::nullopt},    {"A=>1", std::nullopt},
        {"NOPE=1", std::nullopt}, {"$0200=$10000", std::nullopt},
    };
    for (const auto& [text, result] : cases) EXPECT_EQ(Check(text), result) << text;
}

TEST_F(Expect, RegistersComeBeforeLabelsOfTheirName) {
    tvsim::ExpectParse p = tvsim::ParseExpectation("A=$42", labels);
    ASSERT_TRUE(p.expectation);
    EXPECT_EQ(p.expectation->target, ExpectTarget::A);
    p = tvsim::ParseExpectation("NOPE=1", labels);
    EXPECT_TRUE(p.address_failed);
    EXPECT_EQ(p.address.error, tvsim::AddressError::UnknownLabel);
}

TEST_F(Expect, TheFailureLineSaysWhatWasExpectedAndFound) {
    // Each row is the assertion, its expected half and its found half. An address gains its label,
    // or a label its address: $0301 is RESULT+1. $0200 lies below both labels and stays bare.
    // Counters and flags are shown in decimal and bare digits, registers and memory in hex.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"A=$41", "A=$41", "$42"},
        {"C=0", "C=0", "1"},
        {"cycles<=999", "cycles<=999", "1000"},
        {"RESULT=$1200", "word RESULT ($0300)=$1200", "$1234"},
        {"$0301=$13", "$0301 (RESULT+1)=$13", "$12"},
        {"$0200!=$12", "$0200!=$12", "$12"},
    };
    for (const auto& [text, expected, found] : cases) {
        tvsim::ExpectParse p = tvsim::ParseExpectation(text, labels);
        ASSERT_TRUE(p.expectation) << text;
        EXPECT_EQ(tvsim::ExpectedText(*p.expectation, labels), expected);
        EXPECT_EQ(tvsim::FoundText(*p.expectation, *m), found);
    }
}

}  // namespace
