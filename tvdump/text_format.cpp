/*
 * Turns numbers, names and codes into the pieces that the text and JSON outputs print. Names are
 * handled in two ways: JsonString reads each byte as one Latin-1 character, while JsonFileName
 * keeps valid UTF-8 sequences whole, and both leave ASCII to JsonAscii. Utf8Length is the one
 * judge of validity, shared by IsUtf8 and JsonFileName. The block name functions ask SpaceName
 * first and fall back to the ordinary name forms. Nothing here keeps state between calls.
 */
#include "tvdump/text_format.h"

#include "objfmt/name_text.h"

namespace tvdump {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// The sixteen special items, by code.
constexpr std::string_view kCodeNames[] = {
    "EntrySymbol",         "SelectCommonBlock",  "ProgramName",    "RequestLibrarySearch",
    "ExtensionItem",       "DefineCommonSize",   "ChainExternal",  "DefineEntryPoint",
    "ExternalMinusOffset", "ExternalPlusOffset", "DefineDataSize", "SetLocationCounter",
    "ChainAddress",        "DefineProgramSize",  "EndModule",      "EndFile",
};

// The RPN operators, by code (0 is none).
constexpr std::string_view kOperatorNames[] = {"",         "StoreByte", "StoreWord", "HighByte",
                                               "LowByte",  "Not",       "Negate",    "Subtract",
                                               "Add",      "Multiply",  "Divide",    "Modulo"};

// One ASCII character inside a JSON string: quote and backslash escaped, controls as \u00NN.
void JsonAscii(std::string& out, char c) {
    // Unsigned, because a plain char may be signed and bytes from 0x80 up would then compare as
    // negative.
    const uint8_t b = static_cast<uint8_t>(c);
    if (b == '"' || b == '\\') {
        out += '\\';
        out += c;
    } else if (b >= 0x20 && b < 0x7F) {
        out += c;
    } else {
        out += "\\u00";
        out += HexDigits(b, 2);
    }
}

// The length of the UTF-8 sequence that starts at text[i], or 0 when it is not valid.
size_t Utf8Length(std::string_view text, size_t i) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) return 1;
    size_t n = 0;
    uint32_t code = 0, least = 0;
    // 0xC0 and 0xC1 are left out since they could only start overlong forms of ASCII. The variable
    // least is the smallest code that needs this many bytes.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, code = b & 0x1Fu, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, code = b & 0x0Fu, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, code = b & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this test also keeps the loop below
    // within bounds.
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const uint8_t c = static_cast<uint8_t>(text[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = (code << 6) | (c & 0x3Fu);
    }
    // E0 80 80 yields 0, below 0x800, so it is refused as overlong; ED A0 80 yields 0xD800, a
    // surrogate.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string HexDigits(uint64_t value, unsigned digits) {
    std::string out(digits, '0');
    for (unsigned i = 0; i < digits; ++i) {
        // Fills from the right, so higher digits that do not fit are dropped: 0x1234 with two
        // digits gives "34", and 0x5 gives "05".
        out[digits - 1 - i] = kDigits[value & 0xF];
        value >>= 4;
    }
    return out;
}

std::string Hex(uint64_t value, unsigned digits) { return "0x" + HexDigits(value, digits); }

std::string NameText(std::string_view name) { return objfmt::ShownName(name, objfmt::NameEscapes::AllButGraphic); }

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        uint8_t b = static_cast<uint8_t>(c);
        if (b < 0x80) {
            JsonAscii(out, c);
        } else {
            // Latin-1 byte as UTF-8: two bytes.
            out += static_cast<char>(0xC0 | (b >> 6));
            // For example, 0xE9 becomes C3 A9: the top two bits go into the first byte, the low
            // six into the second.
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    out += '"';
    return out;
}

// Walks from sequence to sequence and stops at the first bad one; empty text counts as valid.
bool IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t n = Utf8Length(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string JsonFileName(std::string_view name) {
    std::string out = "\"";
    for (size_t i = 0; i < name.size();) {
        const size_t n = Utf8Length(name, i);
        if (n == 0)
            out += "\\uFFFD";
        else if (n == 1)
            JsonAscii(out, name[i]);
        else
            out.append(name.substr(i, n));
        // After a bad byte the scan moves on by just one, so a valid character right behind it is
        // kept: E2 82 41 gives two U+FFFD and then "A".
        i += n == 0 ? 1 : n;
    }
    out += '"';
    return out;
}

std::string Column(std::string_view text, size_t width) {
    std::string out(text);
    // With width 8, "ABC" gets five blanks, while a text of eight or more characters gets one, so
    // columns never run together.
    out.append(text.size() < width ? width - text.size() : 1, ' ');
    return out;
}

std::string_view SegmentName(objfmt::AddressType type) {
    switch (type) {
    case objfmt::AddressType::Absolute:
        return "ASEG";
    case objfmt::AddressType::CodeRelative:
        return "CSEG";
    case objfmt::AddressType::DataRelative:
        return "DSEG";
    case objfmt::AddressType::CommonRelative:
        return "COMMON";
    }
    return "?";
}

std::string_view SpaceName(std::string_view name) {
    if (name.size() == 1) {
        if (name[0] == objfmt::kBitSpaceName) return "BIT";
        if (name[0] == objfmt::kDataSpaceName) return "DATA";
        if (name[0] == objfmt::kIdataSpaceName) return "IDATA";
    }
    return {};
}

std::string BlockName(std::string_view name) {
    std::string_view space = SpaceName(name);
    return space.empty() ? NameText(name) : std::string(space);
}

std::string JsonBlockName(std::string_view name) {
    std::string_view space = SpaceName(name);
    // The raw name goes in, not NameText's form, because JsonString does its own escaping and a
    // backslash would otherwise be escaped twice.
    return JsonString(space.empty() ? name : space);
}

// The mask keeps the index within the sixteen entries whatever value the enum carries.
std::string_view ItemCodeName(objfmt::LinkItemCode code) { return kCodeNames[static_cast<size_t>(code) & 15]; }

std::string_view OperatorName(uint8_t op) { return op >= 1 && op <= 11 ? kOperatorNames[op] : std::string_view(); }

}  // namespace tvdump
