// The statement recognizer's engine: the token stack, where the walk stands in
// the syntax network, and the fields of the statement being recognized.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "asm/symbols/symbol_table.h"

namespace tvx {

inline constexpr size_t kTokenStackSize = 132;
inline constexpr size_t kCodeBufferSize = 132;

// Buffers that CollectString fills.
enum class TextBuffer : int32_t { None = 0, Title, Subtitle, Module, Include, Message };

// One TokenStack entry: a token (null for a call marker) with copies of its
// flags and value taken when it arrived.
struct StackEntry {
    SymbolRecord* token = nullptr;
    uint16_t flags = 0;
    int32_t value = 0;
};

// Whether a token is the reserved record of an identity.
inline bool IsToken(const SymbolRecord* t, ReservedId id) { return t && t->id == id && id != ReservedId::None; }

// The stack entry a token gets when it arrives: its flags and value (0 for an external).
inline StackEntry EntryOf(SymbolRecord* t) {
    return StackEntry{t, t->flags, (t->flags & SymExternal) ? 0 : t->value};
}

// Whether an entry is a value (not a reserved word, an operator or a call marker).
inline bool IsValue(const StackEntry& e) { return !(e.flags & SymReserved); }

struct Recognizer {
    // the walk
    uint16_t current_node = 0;
    uint16_t jump = 0;  // where Outcome::Jump goes on
    size_t token_index = 0;
    std::vector<StackEntry> stack;
    SymbolRecord* current_token = nullptr;
    SymbolRecord* open_quote = nullptr;  // the delimiter of the open string
    std::string* collect_target = nullptr;  // the text buffer CollectString fills
    size_t collect_limit = 0;
    bool high_low_reloc_allowed = false;

    // the statement
    int32_t label_value = 0;
    uint16_t label_flags = SymFixed;
    std::vector<uint8_t> code;
    bool xref_use = false;
    bool page_eject = false;
    bool restart_line = false;

    // The entry at an index, growing the stack when a statement needs more room.
    StackEntry& Entry(size_t index) {
        if (index >= stack.size()) [[unlikely]]
            stack.resize(index + 1);
        return stack[index];
    }
    void StoreEntry(size_t index, StackEntry e) { Entry(index) = e; }
};

}  // namespace tvx
