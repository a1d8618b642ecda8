// What tvdump learns from one module of a REL file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "objfmt/link_item.h"

namespace tvdump {

// An address field or location: its type, value and, for a COMMON-relative one,
// the module's block it refers to (an index into ModuleInfo::blocks, or -1).
struct Place {
    objfmt::AddressType type = objfmt::AddressType::Absolute;
    uint16_t value = 0;
    int block = -1;
};

// The kinds of malformed input, worded as the linker words them.
enum class FaultKind : uint8_t { NotProper, Unimplemented, InvalidRpn, BrokenChain };

struct Fault {
    uint64_t bit = 0;  // bit offset in the file of the item that is wrong
    FaultKind kind = FaultKind::NotProper;
    std::string detail;
};

// One word of an RPN expression in postfix: an operator, a value, or the name
// of an external, which each output encodes as it encodes every name.
struct ExpressionWord {
    std::string text;
    bool name = false;
};

// The words of an expression with one blank between them, each name as
// `shown(name)` gives it (the text output escapes names, JSON keeps them raw).
template <class Shown>
std::string ExpressionText(const std::vector<ExpressionWord>& words, Shown shown) {
    std::string text;
    for (const ExpressionWord& w : words) {
        if (&w != &words.front()) text += ' ';
        text += w.name ? shown(w.text) : w.text;
    }
    return text;
}

// One item as read, for --items.
struct DecodedItem {
    uint64_t bit = 0;   // bit offset of its first bit in the file
    uint32_t bits = 0;  // its length in bits (an EndModule includes the fill bits)
    objfmt::LinkItem item;
    std::vector<ExpressionWord> expression;  // at StoreByte and StoreWord: the whole expression
};

struct BlockInfo {
    std::string name;
    bool sized = false;  // a DefineCommonSize named it
    uint16_t size = 0;   // the largest size declared in this module
    uint64_t bit = 0;
    uint64_t sized_bit = 0;  // the DefineCommonSize that gave the size
};

struct PublicInfo {
    std::string name;
    bool defined = false;  // a DefineEntryPoint gave its value
    Place value;
    uint64_t bit = 0;          // the first item that named it
    uint64_t defined_bit = 0;  // the DefineEntryPoint
};

struct ExternalInfo {
    std::string name;
    Place head;
    std::vector<Place> chain;  // the links, from the head
    uint64_t bit = 0;
};

struct LibraryRequest {
    std::string name;
    uint64_t bit = 0;
};

struct SizeInfo {
    bool given = false;
    uint16_t value = 0;
    uint64_t bit = 0;
};

struct ModuleInfo {
    uint64_t offset = 0;  // byte position of the module in its file
    uint64_t length = 0;  // whole bytes, once EndModule has been read
    bool complete = false;
    bool started = false;  // at least one item was read
    std::string name;
    bool named = false;
    SizeInfo code_size, data_size;
    std::vector<BlockInfo> blocks;
    std::vector<PublicInfo> publics;
    std::vector<ExternalInfo> externals;
    std::vector<LibraryRequest> libraries;
    std::optional<Place> start;  // EndModule's address unless Absolute 0
    std::vector<DecodedItem> items;
    uint64_t charged = 0;  // heap budget taken for this module
};

// The linker's wording of a fault kind.
std::string_view FaultText(FaultKind kind);

}  // namespace tvdump
