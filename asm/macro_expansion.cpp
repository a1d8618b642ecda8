// Macro expansion: the frames of active expansions, kept on a heap stack
// (innermost last, never C++ recursion), and the two substitution passes
// that build each expanded line: #name# for parameters and LOCAL names,
// then .name. for symbol values.
#include "asm/assembler.h"

namespace tvx {
namespace {

// Budget charged for a frame: the record, its argument list and its copy of the formal names.
constexpr uint64_t kFrameCost = sizeof(ExpansionFrame) + 2 * kMacroListMax;

// Position of a name in a list of 0-ended names closed by a new-line; -1 when absent.
long ListIndex(std::string_view list, std::string_view name) {
    size_t at = 0;
    for (long k = 0; at < list.size() && list[at] != '\n'; ++k) {
        size_t end = list.find('\0', at);
        if (end == std::string_view::npos) return -1;
        if (list.substr(at, end - at) == name) return k;
        at = end + 1;
    }
    return -1;
}

// The entry at a position of such a list; empty when the list is shorter.
std::string_view ListEntry(std::string_view list, long index) {
    size_t at = 0;
    for (long k = 0; at < list.size() && list[at] != '\n'; ++k) {
        size_t end = list.find('\0', at);
        if (end == std::string_view::npos) return {};
        if (k == index) return list.substr(at, end - at);
        at = end + 1;
    }
    return {};
}

// Appends a text to a line, keeping at most the characters an expanded line may hold.
void AppendBounded(std::string& out, std::string_view text) {
    size_t room = out.size() < kExpandedLineMax ? kExpandedLineMax - out.size() : 0;
    out.append(text.substr(0, room));
}

}  // namespace

// Starts an expansion of a macro: a new frame with the caller's listing state
// and conditions saved, reading from the start of the body.
void Assembler::PushExpansion(const SymbolRecord* macro) {
    ChargeHeap(kFrameCost, true);
    ExpansionFrame& frame = frames_.emplace_back();
    frame.saved_listing_on = listing_on_;
    listing_next_ = listing_on_ && list_macros_;
    frame.saved_conditions = std::move(if_stack_);
    if_stack_.clear();
    MacroPos p = DefinitionStart(macro);
    ReadMacroByte(p);  // the kind
    ReadMacroByte(p);  // its 0 byte
    for (int c = ReadMacroByte(p); p.block != 0; c = ReadMacroByte(p)) {
        frame.formals.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    frame.body = frame.read = p;
}

// Ends the innermost expansion. A normal end (its body is used up) repeats
// the body while the repeat count lasts; a forced end (EXITM, a count of 0
// or less, an empty body) ends it with every repetition left.
void Assembler::EndExpansion(bool forced) {
    if (frames_.empty()) return;
    ExpansionFrame& frame = frames_.back();
    if (definition_depth_ == 0) {  // a definition begun inside the body keeps its lines unassembled
        assembling_next_ = true;
        if (!forced) assembling_ = true;  // the caller's next line is assembled, whatever the body left open
    }
    ClearConditions();
    if (frame.has_locals) {
        GiveBack(kMacroListMax);
        frame.has_locals = false;
        frame.locals.clear();
    }
    if (!forced) {
        --frame.repeat_count;
        // An empty body is not read again: its repetitions would produce nothing.
        if (frame.repeat_count > 0 && PeekMacroByte(frame.body) != 0) {
            frame.read = frame.body;
            listing_on_ = listing_next_ = frame.saved_listing_on && list_macros_;
            return;
        }
    }
    if_stack_ = std::move(frame.saved_conditions);
    listing_next_ = frame.saved_listing_on;
    if (!forced) listing_on_ = frame.saved_listing_on;
    frames_.pop_back();
    GiveBack(kFrameCost);
}

// Writes the next line of the innermost expansion into the line buffer,
// after ending every expansion whose body is used up; false when none is left.
bool Assembler::NextExpansionLine() {
    while (!frames_.empty() && PeekMacroByte(frames_.back().read) == 0) EndExpansion(false);
    if (frames_.empty()) return false;
    SubstituteParameters();
    SubstituteValues();
    return true;
}

// The replacement of a #name# reference: the argument of a formal parameter,
// or the generated label of a LOCAL name, or nothing.
void Assembler::AppendParameter(std::string_view name, std::string& out) const {
    const ExpansionFrame& frame = frames_.back();
    long k = ListIndex(frame.formals, name);
    if (k >= 0) {
        AppendBounded(out, ListEntry(frame.arguments, k));
        return;
    }
    if (!frame.has_locals) return;
    k = ListIndex(frame.locals, name);
    if (k < 0) return;
    uint16_t number = static_cast<uint16_t>(frame.local_base + static_cast<uint16_t>(k));
    AppendBounded(out, "??");
    AppendBounded(out, FormatNumber(number, 16, 4));
}

// First pass: the next body line into the work buffer with every #name#
// replaced; a backslash and the character after it are copied unchanged.
void Assembler::SubstituteParameters() {
    MacroPos& p = frames_.back().read;
    std::string& out = expand_work_;
    out.clear();
    auto put = [&](int c) {
        if (out.size() < kExpandedLineMax) out.push_back(static_cast<char>(c));
    };
    // A stored line always ends with its new-line; the end byte is never consumed here.
    // Inside a block the byte is read in place; at a block's end the general
    // readers follow the link.
    const MacroBlock* block = nullptr;
    uint32_t block_number = 0;
    auto next = [&]() -> int {
        if (p.block != block_number) {
            block_number = p.block;
            block = p.block != 0 && p.block <= macro_blocks_.size() ? &macro_blocks_[p.block - 1] : nullptr;
        }
        if (block && p.offset < kMacroBlockText) {
            int c = block->text[p.offset];
            if (c == 0) return '\n';
            ++p.offset;
            return c;
        }
        return PeekMacroByte(p) == 0 ? '\n' : ReadMacroByte(p);
    };
    for (int c = next(); c != '\n'; c = next()) {
        if (c == '\\') {
            put(c);
            if (PeekMacroByte(p) != '\n' && PeekMacroByte(p) != 0) put(next());
            continue;
        }
        if (c != '#') {
            put(c);
            continue;
        }
        expand_name_.clear();
        int n = next();
        for (; n != '#' && n != '\n'; n = next())
            if (expand_name_.size() < kMacroListMax) expand_name_.push_back(static_cast<char>(n));
        AppendParameter(expand_name_, out);
        if (n == '\n') break;  // the reference ran to the end of the line
    }
}

// Second pass: the work buffer into the line buffer with every .name.
// replaced by the symbol's value in the default radix; a backslash is dropped
// and the character after it copied.
void Assembler::SubstituteValues() {
    std::string_view in = expand_work_;
    size_t n = 0;
    auto put = [&](char c) {
        if (n < kExpandedLineMax) source_.line[n++] = c;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '\\') {
            if (i + 1 < in.size()) put(in[++i]);
            continue;
        }
        if (c != '.') {
            put(c);
            continue;
        }
        size_t end = in.find('.', i + 1);
        std::string_view name = in.substr(i + 1, (end == std::string_view::npos ? in.size() : end) - i - 1);
        const SymbolRecord* r = symbols_.FindExact(name);
        uint32_t value = r && !(r->flags & (SymReserved | SymExternal)) ? static_cast<uint32_t>(r->value) : 0;
        for (char d : FormatNumber(value, default_radix_, 0)) put(d);
        if (end == std::string_view::npos) break;
        i = end;
    }
    source_.line[n++] = '\n';
    source_.line[n] = 0;
}

}  // namespace tvx
