// Macro expansion frames and the substitution passes.
#include "asm/input/macro_expansion.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

// Whether a byte of a word of eight is zero: the lowest such byte has its high
// bit set (bytes above it may be marked too; only the lowest is used).
constexpr uint64_t ZeroBytes(uint64_t w) { return (w - 0x0101010101010101u) & ~w & 0x8080808080808080u; }

// The position of the first a or b in a text from a position on; its size when there is none.
// Eight bytes a step on a little-endian host, the rest byte by byte.
size_t FindEither(std::string_view text, size_t from, char a, char b) {
    if constexpr (std::endian::native == std::endian::little) {
        const uint64_t wa = 0x0101010101010101u * static_cast<unsigned char>(a);
        const uint64_t wb = 0x0101010101010101u * static_cast<unsigned char>(b);
        for (; from + 8 <= text.size(); from += 8) {
            uint64_t w;
            std::memcpy(&w, text.data() + from, 8);
            if (uint64_t hit = ZeroBytes(w ^ wa) | ZeroBytes(w ^ wb))
                return from + static_cast<size_t>(std::countr_zero(hit)) / 8;
        }
    }
    while (from < text.size() && text[from] != a && text[from] != b) ++from;
    return from;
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
    for (;;) {  // the formal names up to and with the new-line
        std::string_view rest = store_.RestOfBlock(p);
        if (rest.empty()) {  // the end of a block: follow the link, or the chain has ended
            int c = store_.Read(p);
            if (p.block == 0) break;
            frame.formals.push_back(static_cast<char>(c));
            if (c == '\n') break;
            continue;
        }
        size_t end = rest.find('\n');
        size_t take = end == std::string_view::npos ? rest.size() : end + 1;
        frame.formals.append(rest.substr(0, take));
        p.offset += static_cast<uint32_t>(take);
        if (end != std::string_view::npos) break;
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

// A stored line without a "#" comes out of the first pass as it is (cut to
// the line's length), so the second pass reads it where it is stored.
void Expansions::BuildLine(const SymbolTable& symbols, unsigned radix, LineBuffer& line) {
    std::string_view stored = TakeStoredLine();
    if (stored.find('#') == std::string_view::npos) {
        SubstituteValues(stored.substr(0, kExpandedLineMax), symbols, radix, line);
        return;
    }
    SubstituteParameters(stored);
    SubstituteValues(work_.View(), symbols, radix, line);
}

// The replacement of a #name# reference: the argument of a formal parameter,
// or the generated label of a LOCAL name, or nothing.
void Expansions::AppendParameter(std::string_view name, BoundedText& out) const {
    const ExpansionFrame& frame = Innermost();
    long k = ListIndex(frame.formals, name);
    if (k >= 0) {
        out.Append(ListEntry(frame.arguments, k));
        return;
    }
    if (!frame.has_locals) return;
    k = ListIndex(frame.locals, name);
    if (k < 0) return;
    uint16_t number = static_cast<uint16_t>(frame.local_base + static_cast<uint16_t>(k));
    out.Append("??");
    out.Append(FormatNumber(number, 16, 4));
}

// The next stored body line without its new-line; the read place moves past
// the new-line. A line that meets the end byte ends there and leaves the end
// byte to be read. A line within one block is read in place, one that runs
// on into the next block is copied together first.
std::string_view Expansions::TakeStoredLine() {
    MacroPos& p = Innermost().read;
    std::string_view rest = store_.RestOfBlock(p);
    size_t end = FindEither(rest, 0, '\n', '\0');
    if (end < rest.size()) {
        p.offset += static_cast<uint32_t>(rest[end] == '\n' ? end + 1 : end);
        return rest.substr(0, end);
    }
    raw_.clear();
    for (;;) {
        rest = store_.RestOfBlock(p);
        if (rest.empty()) {  // the end of a block: the general readers follow the link
            if (store_.Peek(p) == 0) return raw_;
            int c = store_.Read(p);
            if (c == '\n') return raw_;
            raw_.push_back(static_cast<char>(c));
            continue;
        }
        end = FindEither(rest, 0, '\n', '\0');
        raw_.append(rest.substr(0, end));
        p.offset += static_cast<uint32_t>(end);
        if (end == rest.size()) continue;
        if (rest[end] == '\n') ++p.offset;
        return raw_;
    }
}

// First pass: a stored line into the work buffer with every #name# replaced;
// a backslash and the character after it are copied unchanged.
void Expansions::SubstituteParameters(std::string_view in) {
    BoundedText& out = work_;
    out.size = 0;
    for (size_t i = 0; i < in.size();) {
        size_t run = FindEither(in, i, '#', '\\');
        out.Append(in.substr(i, run - i));
        if (run == in.size()) break;
        if (in[run] == '\\') {
            out.Append(in.substr(run, 2));
            i = run + 2;
            continue;
        }
        size_t close = in.find('#', run + 1);
        std::string_view name = in.substr(run + 1, (close == std::string_view::npos ? in.size() : close) - run - 1);
        AppendParameter(name.substr(0, kMacroListMax), out);
        if (close == std::string_view::npos) break;  // the reference ran to the end of the line
        i = close + 1;
    }
}

// Second pass: the first pass's line into the line buffer with every .name.
// replaced by the symbol's value in the radix given; a backslash is dropped
// and the character after it copied.
void Expansions::SubstituteValues(std::string_view in, const SymbolTable& symbols, unsigned radix,
                                  LineBuffer& line) const {
    size_t n = 0;
    auto put = [&](std::string_view text) {
        size_t take = std::min(text.size(), kExpandedLineMax - n);
        if (take == 0) return;
        std::memcpy(line.data() + n, text.data(), take);
        n += take;
    };
    for (size_t i = 0; i < in.size();) {
        size_t run = FindEither(in, i, '.', '\\');
        put(in.substr(i, run - i));
        if (run == in.size()) break;
        if (in[run] == '\\') {
            put(in.substr(run + 1, 1));
            i = run + 2;
            continue;
        }
        size_t end = in.find('.', run + 1);
        std::string_view name = in.substr(run + 1, (end == std::string_view::npos ? in.size() : end) - run - 1);
        const SymbolRecord* r = symbols.FindExact(name);
        uint32_t value = r && !(r->flags & (SymReserved | SymExternal)) ? static_cast<uint32_t>(r->value) : 0;
        put(FormatNumber(value, radix, 0));
        if (end == std::string_view::npos) break;
        i = end + 1;
    }
    line[n++] = '\n';
    line[n] = 0;
}

}  // namespace tvx
