// The shape of the kit's numbered message tables and the one filler of their
// "%s", "%u" and "%c" places. Each program names its message numbers in an enum
// and keeps one table of rows, each row the enum value beside its text, so that
// a text cannot drift away from its number. A row also says where the
// message's argument goes, and the table checks that its texts agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace host {

// Where the argument of a message goes.
enum class ArgumentPlace : uint8_t {
    InText,  // each "%s", "%u" or "%c" of the text takes the next argument (a text without one takes none)
    After,   // the text has no place; the program writes the argument after it
    Fixed,   // the text's one place takes a value of the program's own; the argument goes after it
};

template <class Number>
struct NumberedMessage {
    Number number;
    std::string_view text;
    ArgumentPlace argument = ArgumentPlace::InText;
};

// How many "%s", "%u" or "%c" places a text has.
constexpr size_t MessagePlaces(std::string_view text) {
    size_t places = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && (text[i + 1] == 's' || text[i + 1] == 'u' || text[i + 1] == 'c')) ++places;
    return places;
}

// The row of a number in a table; null when no row has that number.
template <class Number, size_t N>
constexpr const NumberedMessage<Number>* MessageRow(const NumberedMessage<Number> (&table)[N], unsigned number) {
    for (const NumberedMessage<Number>& row : table)
        if (static_cast<unsigned>(row.number) == number) return &row;
    return nullptr;
}

// The text of a number in a table; empty when no row has that number.
template <class Number, size_t N>
constexpr std::string_view MessageText(const NumberedMessage<Number> (&table)[N], unsigned number) {
    const NumberedMessage<Number>* row = MessageRow(table, number);
    return row ? row->text : std::string_view{};
}

// Whether every row's text has the places its argument needs: none for an
// argument written after the text, one for a value of the program's own (a
// table checks itself with static_assert).
template <class Number, size_t N>
constexpr bool PlacesAgree(const NumberedMessage<Number> (&table)[N]) {
    for (const NumberedMessage<Number>& row : table) {
        if (row.argument == ArgumentPlace::After && MessagePlaces(row.text) != 0) return false;
        if (row.argument == ArgumentPlace::Fixed && MessagePlaces(row.text) != 1) return false;
    }
    return true;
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
