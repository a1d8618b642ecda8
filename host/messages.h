// The shape of the kit's numbered message tables and the one filler of their
// "%s", "%u" and "%c" places. Each program names its message numbers in an enum
// and keeps one table of rows, each row the enum value beside its text, so that
// a text cannot drift away from its number.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace host {

template <class Number>
struct NumberedMessage {
    Number number;
    std::string_view text;
};

// The text of a number in a table; empty when no row has that number.
template <class Number, size_t N>
constexpr std::string_view MessageText(const NumberedMessage<Number> (&table)[N], unsigned number) {
    for (const NumberedMessage<Number>& row : table)
        if (static_cast<unsigned>(row.number) == number) return row.text;
    return {};
}

// Whether the rows stand in rising order of their numbers, each number once (a
// table checks itself with static_assert).
template <class Number, size_t N>
constexpr bool NumbersRise(const NumberedMessage<Number> (&table)[N]) {
    for (size_t i = 1; i < N; ++i)
        if (static_cast<unsigned>(table[i - 1].number) >= static_cast<unsigned>(table[i].number))
            return false;
    return true;
}

// Fills a message text: each "%s", "%u" or "%c" takes the next argument, already
// written as text; a place without an argument is left empty.
std::string FillMessage(std::string_view text, std::initializer_list<std::string_view> args);

}  // namespace host
