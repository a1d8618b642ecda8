// Macro expansion frames and the substitution passes.
#include "asm/macro_expansion.h"

#include "asm/text_format.h"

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

void Expansions::Push(MacroPos definition, IfStack& conditions, bool listing_on) {
    heap_.ChargeHeap(kFrameCost, true);
    ExpansionFrame& frame = frames_.emplace_back();
    frame.saved_listing_on = listing_on;
    frame.saved_conditions = std::move(conditions);
    conditions.clear();
    MacroPos p = definition;
    store_.Read(p);  // the kind
    store_.Read(p);  // its 0 byte
    for (int c = store_.Read(p); p.block != 0; c = store_.Read(p)) {
        frame.formals.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    frame.body = frame.read = p;
}

void Expansions::DropLocals() {
    ExpansionFrame& frame = Innermost();
    if (!frame.has_locals) return;
    heap_.GiveBack(kMacroListMax);
    frame.has_locals = false;
    frame.locals.clear();
}

bool Expansions::Repeat() {
    ExpansionFrame& frame = Innermost();
    --frame.repeat_count;
    if (frame.repeat_count <= 0 || BodyEmpty()) return false;
    frame.read = frame.body;
    return true;
}

bool Expansions::Pop(IfStack& conditions) {
    ExpansionFrame& frame = Innermost();
    conditions = std::move(frame.saved_conditions);
    bool listing_on = frame.saved_listing_on;
    frames_.pop_back();
    heap_.GiveBack(kFrameCost);
    return listing_on;
}

std::string& Expansions::OpenLocals() {
    heap_.ChargeHeap(kMacroListMax, true);
    ExpansionFrame& frame = Innermost();
    frame.has_locals = true;
    frame.local_base = local_label_counter_;
    frame.locals.clear();
    return frame.locals;
}

void Expansions::BuildLine(const SymbolTable& symbols, unsigned radix, LineBuffer& line) {
    SubstituteParameters();
    SubstituteValues(symbols, radix, line);
}

// The replacement of a #name# reference: the argument of a formal parameter,
// or the generated label of a LOCAL name, or nothing.
void Expansions::AppendParameter(std::string_view name, std::string& out) const {
    const ExpansionFrame& frame = Innermost();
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
void Expansions::SubstituteParameters() {
    MacroPos& p = Innermost().read;
    std::string& out = work_;
    out.clear();
    auto put = [&](int c) {
        if (out.size() < kExpandedLineMax) out.push_back(static_cast<char>(c));
    };
    // A stored line always ends with its new-line; the end byte is never consumed here.
    // Inside a block the byte is read in place; at a block's end the general
    // readers follow the link.
    std::string_view block;  // the whole text of block number block_number
    uint32_t block_number = 0;
    auto next = [&]() -> int {
        if (p.block != block_number) {
            block_number = p.block;
            block = store_.RestOfBlock(MacroPos{p.block, 0});
        }
        if (p.offset < block.size()) {
            int c = static_cast<unsigned char>(block[p.offset]);
            if (c == 0) return '\n';
            ++p.offset;
            return c;
        }
        return store_.Peek(p) == 0 ? '\n' : store_.Read(p);
    };
    for (int c = next(); c != '\n'; c = next()) {
        if (c == '\\') {
            put(c);
            if (store_.Peek(p) != '\n' && store_.Peek(p) != 0) put(next());
            continue;
        }
        if (c != '#') {
            put(c);
            continue;
        }
        name_.clear();
        int n = next();
        for (; n != '#' && n != '\n'; n = next())
            if (name_.size() < kMacroListMax) name_.push_back(static_cast<char>(n));
        AppendParameter(name_, out);
        if (n == '\n') break;  // the reference ran to the end of the line
    }
}

// Second pass: the work buffer into the line buffer with every .name.
// replaced by the symbol's value in the radix given; a backslash is dropped
// and the character after it copied.
void Expansions::SubstituteValues(const SymbolTable& symbols, unsigned radix, LineBuffer& line) const {
    std::string_view in = work_;
    size_t n = 0;
    auto put = [&](char c) {
        if (n < kExpandedLineMax) line[n++] = c;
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
        const SymbolRecord* r = symbols.FindExact(name);
        uint32_t value = r && !(r->flags & (SymReserved | SymExternal)) ? static_cast<uint32_t>(r->value) : 0;
        for (char d : FormatNumber(value, radix, 0)) put(d);
        if (end == std::string_view::npos) break;
        i = end;
    }
    line[n++] = '\n';
    line[n] = 0;
}

}  // namespace tvx
