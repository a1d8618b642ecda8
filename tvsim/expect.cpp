/*
 * Turns the text of an assertion into an Expectation and tests it against a Machine that has
 * stopped. Parsing cuts the text at its first comparison character, finds the operator, reads the
 * number and then settles the left side, first as a built-in name and otherwise as an address or
 * label. The test takes one unsigned 64-bit value out of the machine and compares it with the
 * stored one. The texts for a failure line print both values through the same formatter, so
 * expected and found have the same width. The machine is only read.
 */
#include "tvsim/expect.h"

namespace tvsim {
namespace {

// The flag is a mask for P and matters only when the target is Flag; the other rows carry 0.
struct TargetName {
    std::string_view name;
    ExpectTarget target;
    uint8_t flag;
};

// The registers, the flags of P (NV-BDIZC) and the counters.
constexpr TargetName kTargets[] = {
    {"A", ExpectTarget::A, 0},     {"X", ExpectTarget::X, 0},       {"Y", ExpectTarget::Y, 0},
    {"S", ExpectTarget::S, 0},     {"SP", ExpectTarget::S, 0},      {"P", ExpectTarget::P, 0},
    {"PC", ExpectTarget::PC, 0},   {"N", ExpectTarget::Flag, 0x80}, {"V", ExpectTarget::Flag, 0x40},
    {"B", ExpectTarget::Flag, 0x10}, {"D", ExpectTarget::Flag, 0x08}, {"I", ExpectTarget::Flag, 0x04},
    {"Z", ExpectTarget::Flag, 0x02}, {"C", ExpectTarget::Flag, 0x01},
    {"CYCLES", ExpectTarget::Cycles, 0}, {"INSTRUCTIONS", ExpectTarget::Instructions, 0},
};

struct ComparisonText {
    std::string_view text;
    Comparison comparison;
};
// Two-character operators first, so that "<=" is not read as "<".
constexpr ComparisonText kComparisons[] = {
    {"<=", Comparison::LessEqual}, {">=", Comparison::GreaterEqual}, {"!=", Comparison::NotEqual},
    {"==", Comparison::Equal},     {"=", Comparison::Equal},         {"<", Comparison::Less},
    {">", Comparison::Greater},
};

// Only the first argument is folded, so the second must already be in upper case, as the names in
// kTargets are.
bool SameUpper(std::string_view a, std::string_view upper) {
    if (a.size() != upper.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (c != upper[i]) return false;
    }
    return true;
}

// The greatest value a target can hold.
uint64_t Limit(ExpectTarget t) {
    switch (t) {
    case ExpectTarget::Flag: return 1;
    case ExpectTarget::PC:
    case ExpectTarget::Word: return 0xFFFF;
    case ExpectTarget::Cycles:
    case ExpectTarget::Instructions: return UINT64_MAX;
    default: return 0xFF;
    }
}

// The width follows the target and not the way the number was written: "A=66" is shown as $42,
// while flags and counters stay decimal.
std::string ValueText(const Expectation& e, uint64_t value) {
    switch (e.target) {
    case ExpectTarget::Flag:
    case ExpectTarget::Cycles:
    case ExpectTarget::Instructions: return std::to_string(value);
    case ExpectTarget::PC:
    case ExpectTarget::Word: return "$" + HexDigits(uint32_t(value), 4);
    default: return "$" + HexDigits(uint32_t(value), 2);
    }
}

}  // namespace

ExpectParse ParseExpectation(std::string_view text, const LabelTable& labels) {
    ExpectParse parse;
    size_t at = text.find_first_of("=<>!");
    // Without an operator, or with nothing before it, there is nothing to compare. The result then
    // has no expectation and address_failed stays false, which tells bad syntax from a bad
    // address.
    if (at == std::string_view::npos || at == 0) return parse;
    std::string_view left = text.substr(0, at), rest = text.substr(at);
    Expectation e;
    e.text = std::string(text);
    const ComparisonText* op = nullptr;
    for (const ComparisonText& c : kComparisons)
        if (rest.substr(0, c.text.size()) == c.text) {
            op = &c;
            break;
        }
    // A lone "!" gets past the search above but matches no operator in the table.
    if (!op) return parse;
    e.comparison = op->comparison;
    std::optional<WrittenNumber> value = ParseWrittenNumber(rest.substr(op->text.size()));
    if (!value) return parse;
    e.value = value->value;
    bool named = false;
    for (const TargetName& t : kTargets)
        if (SameUpper(left, t.name)) {
            e.target = t.target;
            e.flag = t.flag;
            named = true;
            break;
        }
    if (!named) {
        parse.address = ParseAddress(left, labels);
        if (parse.address.error != AddressError::None) {
            parse.address_failed = true;
            return parse;
        }
        e.address = parse.address.address;
        // The written form decides the width of a memory target. "$0012" has four digits and makes
        // a word although its value would fit a byte; "$12" makes a byte; the decimal 300 makes a
        // word and 18 a byte.
        const bool word = value->hex ? value->digits > 2 : value->value > 0xFF;
        e.target = word ? ExpectTarget::Word : ExpectTarget::Byte;
    }
    // A value the target can never hold is refused here: "C=2" and "A=$100" both fail, as does
    // 70000 for a word.
    if (e.value > Limit(e.target)) return parse;
    // The expectation is filled in only after the last check, so one that is present is complete.
    parse.expectation = std::move(e);
    return parse;
}

uint64_t Found(const Expectation& e, const Machine& m) {
    switch (e.target) {
    case ExpectTarget::A: return m.a;
    case ExpectTarget::X: return m.x;
    case ExpectTarget::Y: return m.y;
    case ExpectTarget::S: return m.s;
    case ExpectTarget::P: return m.p;
    case ExpectTarget::PC: return m.pc;
    // The masked bit becomes 0 or 1, so that "N=1" compares with 1 and not with $80.
    case ExpectTarget::Flag: return (m.p & e.flag) ? 1 : 0;
    case ExpectTarget::Byte: return m.mem[e.address];
    // Low byte first. The cast makes the high byte of a word at $FFFF come from $0000 instead of
    // from beyond the array.
    case ExpectTarget::Word: return static_cast<uint64_t>(m.mem[e.address] | (m.mem[uint16_t(e.address + 1)] << 8));
    case ExpectTarget::Cycles: return m.cycles;
    case ExpectTarget::Instructions: return m.instructions;
    }
    return 0;
}

bool Holds(const Expectation& e, const Machine& m) {
    const uint64_t found = Found(e, m);
    switch (e.comparison) {
    case Comparison::Equal: return found == e.value;
    case Comparison::NotEqual: return found != e.value;
    case Comparison::Less: return found < e.value;
    case Comparison::LessEqual: return found <= e.value;
    case Comparison::Greater: return found > e.value;
    case Comparison::GreaterEqual: return found >= e.value;
    }
    return false;
}

std::string ExpectedText(const Expectation& e, const LabelTable& labels) {
    std::string_view op;
    for (const ComparisonText& c : kComparisons)
        if (c.comparison == e.comparison) {
            op = c.text;
            break;
        }
    // "==" stands before "=" in the table, so the search yields "=="; the failure line shows the
    // short form for both spellings.
    if (e.comparison == Comparison::Equal) op = "=";
    std::string left;
    switch (e.target) {
    case ExpectTarget::Byte:
    case ExpectTarget::Word: {
        // A label as written, with its address; an address with its label.
        const std::string written = e.text.substr(0, e.text.find_first_of("=<>!"));
        // A leading $ or digit marks an address. "$0200" goes through Describe, which adds a label
        // if there is one; "RESULT" becomes "RESULT ($0200)", and as a word the line reads "word
        // RESULT ($0200)=$1234".
        const bool number = !written.empty() && (written[0] == '$' || (written[0] >= '0' && written[0] <= '9'));
        left = number ? labels.Describe(e.address) : written + " (" + HexAddress(e.address) + ")";
        if (e.target == ExpectTarget::Word) left = "word " + left;
        break;
    }
    default:
        left = std::string(e.text.substr(0, e.text.find_first_of("=<>!")));
        break;
    }
    return left + std::string(op) + ValueText(e, e.value);
}

std::string FoundText(const Expectation& e, const Machine& m) { return ValueText(e, Found(e, m)); }

}  // namespace tvsim
