/*
 * Reads the numbers and addresses of the command line. ParseWrittenNumber recognises the notation
 * and leaves the value to Digits; ParseNumber keeps just the value, while ParseAddress also needs
 * to know whether it was hexadecimal. An address is split into a base and an optional offset, the
 * base is looked up as a label or read as a number, and the range is checked once the offset is
 * applied.
 */
#include "tvsim/addresses.h"

namespace tvsim {
namespace {

int DigitValue(char c, unsigned base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    // A digit too large for the base fails, so "A" is refused in decimal.
    return v >= 0 && unsigned(v) < base ? v : -1;
}

std::optional<uint64_t> Digits(std::string_view text, unsigned base) {
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        int d = DigitValue(c, base);
        // Tested before the multiplication, which could wrap. In base 10, 1844674407370955161 may
        // still take a 5, giving UINT64_MAX, but not a 6.
        if (d < 0 || value > (UINT64_MAX - uint64_t(d)) / base) return std::nullopt;
        value = value * base + uint64_t(d);
    }
    return value;
}

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '?' || c == '@' || c == '.';
}

}  // namespace

std::optional<WrittenNumber> ParseWrittenNumber(std::string_view text) {
    std::string_view digits;
    bool hex = true;
    if (text.size() > 1 && text[0] == '$') digits = text.substr(1);
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) digits = text.substr(2);
    else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H') && DigitValue(text[0], 10) >= 0)
        digits = text.substr(0, text.size() - 1);
    else {
        digits = text;
        hex = false;
    }
    std::optional<uint64_t> value = Digits(digits, hex ? 16 : 10);
    if (!value) return std::nullopt;
    // The digit count leaves out the prefix or suffix but includes leading zeros: $0012 has four.
    return WrittenNumber{*value, hex, digits.size()};
}

std::optional<uint64_t> ParseNumber(std::string_view text) {
    std::optional<WrittenNumber> n = ParseWrittenNumber(text);
    if (!n) return std::nullopt;
    return n->value;
}

AddressResult ParseAddress(std::string_view text, const LabelTable& labels) {
    AddressResult result;
    // The offset starts at the last + or - after the first character.
    size_t sign = text.find_last_of("+-");
    std::string_view base = text, offset;
    // A sign in first place stays in the base, which is then neither a name nor a number and is
    // refused.
    if (sign != std::string_view::npos && sign > 0) {
        base = text.substr(0, sign);
        offset = text.substr(sign);
    }
    uint64_t value = 0;
    // The first character decides, so a base starting with a letter is looked up as a label even
    // if it would read as hexadecimal.
    if (!base.empty() && IsNameStart(base[0])) {
        // The whole lookup is kept in the result so that the caller can list the candidates of an
        // ambiguous label.
        result.lookup = labels.Find(base);
        if (result.lookup.addresses.empty()) {
            result.error = AddressError::UnknownLabel;
            return result;
        }
        if (result.lookup.addresses.size() > 1) {
            result.error = AddressError::AmbiguousLabel;
            return result;
        }
        value = result.lookup.addresses[0];
    } else {
        std::optional<WrittenNumber> n = ParseWrittenNumber(base);
        // A bare decimal such as 1234 is refused as a base, though it is accepted as an offset.
        if (!n || !n->hex) {
            result.error = AddressError::NotAnAddress;
            return result;
        }
        value = n->value;
    }
    if (!offset.empty()) {
        std::optional<uint64_t> amount = ParseNumber(offset.substr(1));
        if (!amount) {
            result.error = AddressError::NotAnAddress;
            return result;
        }
        if (offset[0] == '-') {
            // The values are unsigned, so a larger amount has to be caught before the subtraction
            // wraps.
            if (*amount > value) {
                result.error = AddressError::TooBig;
                return result;
            }
            value -= *amount;
        } else {
            if (*amount > 0xFFFF) {
                result.error = AddressError::TooBig;
                return result;
            }
            value += *amount;
        }
    }
    // Judging the final value lets $10000-1 through as $FFFF, while $FFFF+1 is TooBig.
    if (value > 0xFFFF) {
        result.error = AddressError::TooBig;
        return result;
    }
    result.address = static_cast<uint16_t>(value);
    return result;
}

}  // namespace tvsim
