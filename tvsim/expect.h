// --expect: assertions on the final state, checked when the run stops.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tvsim/addresses.h"
#include "tvsim/labels.h"
#include "tvsim/machine.h"

namespace tvsim {

enum class ExpectTarget : uint8_t { A, X, Y, S, P, PC, Flag, Byte, Word, Cycles, Instructions };
enum class Comparison : uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

struct Expectation {
    std::string text;             // as written
    ExpectTarget target = ExpectTarget::A;
    uint8_t flag = 0;             // Flag: the bit in P
    uint16_t address = 0;         // Byte, Word
    Comparison comparison = Comparison::Equal;
    uint64_t value = 0;
};

// Why an assertion could not be read.
struct ExpectParse {
    std::optional<Expectation> expectation;
    AddressResult address;        // when the left side was an address that failed
    bool address_failed = false;
};

// Reads "A=$42", "C=1", "$0200=$12", "RESULT=$1234" (a word: four hex digits or a
// value above 255), "cycles<=1000". Registers, flags and counters come before labels
// of the same name.
ExpectParse ParseExpectation(std::string_view text, const LabelTable& labels);

// The value found for an assertion.
uint64_t Found(const Expectation& e, const Machine& m);
bool Holds(const Expectation& e, const Machine& m);
// What was expected and what was found, for the failure line: "A=$42", "$41".
std::string ExpectedText(const Expectation& e, const LabelTable& labels);
std::string FoundText(const Expectation& e, const Machine& m);

}  // namespace tvsim
