// The message filler and the numbered tables of the three programs.
#include <gtest/gtest.h>

#include "host/messages.h"

namespace {

// The gap at 2 makes a lookup by number differ from a lookup by row position.
enum class Sample : unsigned { First = 1, Third = 3 };

constexpr host::NumberedMessage<Sample> kSample[] = {
    {Sample::First, "Cannot open:  %s"},
    {Sample::Third, "Unwritable segment (%s) accessed in File:  %s"},
};
// These table checks run at compile time, so a bad table stops the build. The negated ones prove
// that the checks can fail.
static_assert(host::NumbersRise(kSample));

constexpr host::NumberedMessage<Sample> kOutOfOrder[] = {{Sample::Third, "a"}, {Sample::First, "b"}};
static_assert(!host::NumbersRise(kOutOfOrder));

// A row says where its argument goes, and its text must have the places for it.
constexpr auto kAfter = host::ArgumentPlace::After;
constexpr auto kFixed = host::ArgumentPlace::Fixed;
constexpr host::NumberedMessage<Sample> kPlaced[] = {{Sample::First, "Missing label", kAfter},
                                                     {Sample::Third, "More than %u errors", kFixed}};
// The rows of kSample name no argument place and still agree, so leaving the field out is valid
// for texts with places of their own.
static_assert(host::PlacesAgree(kPlaced) && host::PlacesAgree(kSample));
// The text already has a %s, which contradicts an argument that goes after it.
constexpr host::NumberedMessage<Sample> kPlaceAfterAPlace[] = {{Sample::First, "Cannot open:  %s", kAfter}};
static_assert(!host::PlacesAgree(kPlaceAfterAPlace));
constexpr host::NumberedMessage<Sample> kFixedWithoutPlace[] = {{Sample::First, "More than ten", kFixed}};
static_assert(!host::PlacesAgree(kFixedWithoutPlace));
// Counts the two %s and the %c; the last '%' has no letter after it and is not a place.
static_assert(host::MessagePlaces("%s at 0x%s, %c, 100%") == 3);

TEST(Messages, EachPlaceTakesTheNextArgument) {
    // The args member only refers to an array. Here that array lives as long as cases, because the
    // rows are brace-initialised in place.
    struct Case {
        const char* text;
        std::initializer_list<std::string_view> args;
        const char* filled;
    };
    const Case cases[] = {
        {"Cannot open:  %s", {"x.rel"}, "Cannot open:  x.rel"},
        {"Unwritable segment (%s) accessed in File:  %s", {"ASEG", "a.rel"},
         "Unwritable segment (ASEG) accessed in File:  a.rel"},
        {"More than %u errors on this line", {"10"}, "More than 10 errors on this line"},
        {"Unknown switch:  '%c'", {"z"}, "Unknown switch:  'z'"},
        {"Invalid link item (RPN)%s", {}, "Invalid link item (RPN)"},  // no argument: empty
        {"Nothing linked", {"unused"}, "Nothing linked"},
        {"100% %d %", {"x"}, "100% %d %"},  // other '%' stay as they are
        {"%s%s", {"a%s", "b"}, "a%sb"},     // an argument is never filled again
    };
    for (const Case& c : cases) EXPECT_EQ(host::FillMessage(c.text, c.args), c.filled) << c.text;
}

TEST(Messages, TextsAreFoundByTheirNumber) {
    EXPECT_EQ(host::MessageText(kSample, 1), "Cannot open:  %s");
    EXPECT_EQ(host::MessageText(kSample, 3), "Unwritable segment (%s) accessed in File:  %s");
    // Number 2 falls in the gap and 0 lies below the first row; both give an empty text rather
    // than a neighbour's.
    EXPECT_EQ(host::MessageText(kSample, 2), "");
    EXPECT_EQ(host::MessageText(kSample, 0), "");
}

}  // namespace
