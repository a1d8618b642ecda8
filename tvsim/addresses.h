// Numbers and addresses as the command line writes them: $1234, 0x1234, 1234h,
// decimal where a count is meant, and labels with an offset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tvsim/labels.h"

namespace tvsim {

// A number: $hex, 0xhex, hex with a trailing h (beginning with a digit), or
// decimal; nullopt when the text is none of them or exceeds 64 bits.
std::optional<uint64_t> ParseNumber(std::string_view text);

// How a number was written: hexadecimal digits count for a value's width.
struct WrittenNumber {
    uint64_t value = 0;
    bool hex = false;
    size_t digits = 0;
};
std::optional<WrittenNumber> ParseWrittenNumber(std::string_view text);

// Why an address could not be read.
enum class AddressError : uint8_t { None, NotAnAddress, UnknownLabel, AmbiguousLabel, TooBig };

struct AddressResult {
    uint16_t address = 0;
    AddressError error = AddressError::None;
    LabelLookup lookup;  // for the label errors
};

// An address: a hexadecimal number in one of the three forms or a label, and an
// optional +offset or -offset (any number form, decimal included).
AddressResult ParseAddress(std::string_view text, const LabelTable& labels);

}  // namespace tvsim
