// Numbers and addresses of the command line, with and without labels.
#include <gtest/gtest.h>

#include "tvsim/addresses.h"

namespace {

using tvsim::AddressError;

// Checks how text becomes a number and then how a number, a label or either with an offset becomes
// a 16-bit address. The second test fills a label table first, because ParseAddress looks names up
// in it.
TEST(ParseNumber, TheFourForms) {
    // The h form must begin with a digit: 0FFh is 255, but FFh is no number, which leaves it free
    // to be a label. Values must fit 64 bits, so 17 significant hex digits fail, as does one more
    // than UINT64_MAX.
    const std::pair<const char*, std::optional<uint64_t>> cases[] = {
        {"$1234", 0x1234},  {"0x1234", 0x1234}, {"0X00ff", 0xFF},  {"1234h", 0x1234}, {"0FFh", 0xFF},
        {"1234", 1234},     {"0", 0},           {"$", std::nullopt}, {"0x", std::nullopt}, {"h", std::nullopt},
        {"FFh", std::nullopt}, {"12g", std::nullopt}, {"", std::nullopt}, {"$12345678123456789", std::nullopt},
        {"18446744073709551615", UINT64_MAX}, {"18446744073709551616", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(tvsim::ParseNumber(text), value) << text;
}

TEST(ParseAddress, NumbersLabelsAndOffsets) {
    host::HeapBudget heap;
    tvsim::LabelTable labels;
    // TWICE has two values to make it ambiguous, and FFh is a label that looks like a hex number.
    ASSERT_EQ(labels.Read("LOOP = $0222\nDONE = $0300\nTWICE = $0400\nTWICE = $0500\nFFh = $0600\n", heap), 0u);
    labels.Finish(heap);
    struct Case {
        const char* text;
        uint16_t address;
        AddressError error;
    };
    // A bare decimal such as 1234 is refused as an address, yet decimal is accepted as an offset:
    // LOOP+3 is 0x222 + 3 = 0x225. TooBig covers both ends of the range: $FFFF+1 is 0x10000, and
    // LOOP-$300 would fall below zero.
    const Case cases[] = {
        {"$1234", 0x1234, AddressError::None},       {"0x0200", 0x200, AddressError::None},
        {"0FFFFh", 0xFFFF, AddressError::None},      {"LOOP", 0x222, AddressError::None},
        {"loop", 0x222, AddressError::None},         {"LOOP+3", 0x225, AddressError::None},
        {"LOOP+$10", 0x232, AddressError::None},     {"DONE-1", 0x2FF, AddressError::None},
        {"$0200+0x10", 0x210, AddressError::None},   {"FFh", 0x600, AddressError::None},
        {"1234", 0, AddressError::NotAnAddress},     {"LOOP+", 0, AddressError::NotAnAddress},
        {"-5", 0, AddressError::NotAnAddress},       {"NOPE", 0, AddressError::UnknownLabel},
        {"TWICE", 0, AddressError::AmbiguousLabel},  {"$10000", 0, AddressError::TooBig},
        {"$FFFF+1", 0, AddressError::TooBig},        {"LOOP-$300", 0, AddressError::TooBig},
    };
    for (const Case& c : cases) {
        tvsim::AddressResult r = tvsim::ParseAddress(c.text, labels);
        EXPECT_EQ(r.error, c.error) << c.text;
        if (c.error == AddressError::None) {
            EXPECT_EQ(r.address, c.address) << c.text;
        }
    }
    // An ambiguous name still hands back its candidates, both addresses of TWICE.
    EXPECT_EQ(tvsim::ParseAddress("TWICE", labels).lookup.addresses, (std::vector<uint16_t>{0x400, 0x500}));
}

}  // namespace
