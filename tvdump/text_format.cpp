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

}  // namespace

std::string HexDigits(uint64_t value, unsigned digits) {
    std::string out(digits, '0');
    for (unsigned i = 0; i < digits; ++i) {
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
        if (b == '"' || b == '\\') {
            out += '\\';
            out += c;
        } else if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else if (b < 0x80) {
            out += "\\u00";
            out += HexDigits(b, 2);
        } else {
            // Latin-1 byte as UTF-8: two bytes.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    out += '"';
    return out;
}

std::string Column(std::string_view text, size_t width) {
    std::string out(text);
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

std::string BlockName(std::string_view name) {
    if (name.size() == 1) {
        if (name[0] == objfmt::kBitSpaceName) return "BIT";
        if (name[0] == objfmt::kDataSpaceName) return "DATA";
        if (name[0] == objfmt::kIdataSpaceName) return "IDATA";
    }
    return NameText(name);
}

std::string_view ItemCodeName(objfmt::LinkItemCode code) { return kCodeNames[static_cast<size_t>(code) & 15]; }

std::string_view OperatorName(uint8_t op) { return op >= 1 && op <= 11 ? kOperatorNames[op] : std::string_view(); }

}  // namespace tvdump
