// The lexer: turns the characters of the current line into tokens, each a
// reference to a SymbolRecord.
#include <array>
#include <cctype>
#include <string_view>

#include "asm/assembler.h"

namespace tvx {
namespace {

// Character classes of the scanner, one table entry per byte value.
// NUL has no class, so that it ends every run of the scan.
enum : uint8_t { kBlank = 1, kDigit = 2, kLetter = 4, kNameStart = 8, kInComment = 16 };
constexpr std::array<uint8_t, 256> kCharClass = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 1; c < 256; ++c) t[c] = c == '\n' ? 0 : kInComment;
    t[' '] = t['\t'] = t['\r'] = kBlank | kInComment;
    for (int c = '0'; c <= '9'; ++c) t[c] = kDigit | kInComment;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = kLetter | kNameStart | kInComment;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = kLetter | kNameStart | kInComment;
    for (unsigned char c : std::string_view("_@?{}~")) t[c] = kNameStart | kInComment;
    return t;
}();
bool HasClass(int c, uint8_t mask) { return c >= 0 && c < 256 && (kCharClass[static_cast<size_t>(c)] & mask) != 0; }

bool IsBlank(int c) { return HasClass(c, kBlank); }
bool IsDigit(int c) { return HasClass(c, kDigit); }
bool IsNameStart(int c) { return HasClass(c, kNameStart); }

// Value of a digit character in lower case (0-9, a-z as 10-35).
unsigned DigitValue(char c) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>(c - 'a' + 10);
}

}  // namespace

// Reads the next line, from a macro expansion or the source: 0, or -1 at the end of the current file.
int Assembler::ReadLine() {
    if (lines_left_-- == 0) FatalError(kErrOutOfMemory);
    source_.KeepLine();
    if (NextExpansionLine()) {
        source_.StartExpansionLine();
        return 0;
    }
    if (source_.ReadFileLine() < 0) return -1;
    if (source_.line_cut) ReportWarning(kWarnLineCut);
    return 0;
}

// The current file has ended: true when it was the main file, otherwise the
// including file becomes current again.
bool Assembler::EndOfFile() {
    conditions_.SetAssembling(true);
    conditions_.SetAssemblingNext(true);
    conditions_.Clear();
    CloseOpenDefinition();
    return !source_.PopInclude(conditions_.Levels());
}

// Puts every reserved record, "$" and the NumberToken in place before the first line.
void Assembler::CreateReservedRecords() {
    number_token_.flags = SymFixed;
    number_token_.id = ReservedId::NumberToken;
    symbols_.SetReserved(ReservedId::NumberToken, &number_token_);
    auto add = [&](std::string_view name, ReservedId id, uint32_t value, uint16_t flags) {
        SymbolRecord* r = NewSymbolRecord(name, id, value, flags);
        if (!symbols_.Reserved(id)) symbols_.SetReserved(id, r);
        return r;
    };
    location_ = add("$", ReservedId::LocationCounter, 0, SymFixed);
    for (const ReservedWord& w : ReservedWords()) add(w.name, w.id, w.value, SymReserved | SymFixed)->precedence = w.precedence;
    for (const Mnemonic& m : Mnemonics())
        add(m.name, m.name == "STA" ? ReservedId::STA : ReservedId::Mnemonic, m.word, SymReserved | SymFixed);
    engine_.stack.reserve(2 * kTokenStackSize);
    engine_.code.reserve(2 * kCodeBufferSize);
}

// Creates an undefined user symbol, or yields "$" while nothing is assembled.
SymbolRecord* Assembler::CreateSymbol(std::string_view text) {
    if (!conditions_.Assembling()) return location_;
    return NewSymbolRecord(text, ReservedId::None, 0, SymUndefined);
}

// Makes a record in the table, charged at what it takes: the record in its
// block of records, its name's text when that does not fit in the record, and
// the name index's larger table when this insertion makes one (the old table
// is given back once it is gone).
SymbolRecord* Assembler::NewSymbolRecord(std::string_view name, ReservedId id, uint32_t value, uint16_t flags) {
    constexpr uint64_t kRecordCost = sizeof(SymbolRecord) + sizeof(SymbolRecord) / 8;  // with the block's slack
    uint64_t index_before = symbols_.IndexBytes(), index_growth = symbols_.IndexGrowthBytes();
    ChargeHeap(kRecordCost + host::StringHeapCost(name.size()) + index_growth, true);
    SymbolRecord* r = symbols_.InsertRecord(name, id, value, flags, true);
    if (index_growth != 0) GiveBack(index_before);
    return r;
}

// Sets a token aside, with the value it carried, to be delivered next.
void Assembler::PushBack(SymbolRecord* token, int32_t value, uint16_t flags) {
    lexer_.pushback.token = token;
    lexer_.pushback.value = value;
    lexer_.pushback.flags = flags;
}

// The next token of the current file, or null at its end.
SymbolRecord* Assembler::NextToken() {
    SymbolRecord* t = nullptr;
    if (lexer_.pushback.token) {
        t = lexer_.pushback.token;
        if (t == &number_token_) {
            number_token_.value = lexer_.pushback.value;
            number_token_.flags = lexer_.pushback.flags;
        }
        lexer_.pushback = {};
        return ApplyContext(t);
    }
    for (;;) {
        int c = NextChar();
        if (c < 0) {
            lexer_.previous_token = nullptr;
            return nullptr;
        }
        if (lexer_.quote_char && c != lexer_.quote_char && c != '\n') {
            lexer_.token_start = source_.scan_pos - 1;
            number_token_.value = c;
            number_token_.flags = SymFixed;
            t = &number_token_;
            break;
        }
        if (IsBlank(c)) {  // the blanks run on to the next character
            source_.SkipClass(kCharClass, kBlank);
            c = NextChar();
        }
        if (c == ';') {  // a comment runs on to the newline
            source_.SkipClass(kCharClass, kInComment);
            c = NextChar();
        }
        if (c < 0) c = '\n';
        lexer_.token_start = source_.scan_pos > 0 ? source_.scan_pos - 1 : 0;
        bool prefix = !lexer_.previous_token || (lexer_.previous_token->flags & SymReserved);
        if (IsNameStart(c) || (lexer_.collecting_macro && !IsBlank(c) && c != '\n')) {
            t = ScanName();
        } else if (IsDigit(c) || c == '$' || (c == '%' && prefix)) {
            t = ScanNumber(c);
        } else {
            t = ScanOperator(c);
        }
        if (t) break;
        if (pass_two_) {
            source_.line[lexer_.token_start] = ' ';
            ReportError(kErrControlChar);
        }
    }
    return ApplyContext(t);
}

// Scans a name and finds or creates its record.
SymbolRecord* Assembler::ScanName() {
    bool collecting = lexer_.collecting_macro;
    if (collecting) {
        source_.SkipRun([](int c) { return !IsBlank(c) && c != '\n'; });
    } else {
        source_.SkipClass(kCharClass, kNameStart | kDigit);
    }
    int c = NextChar();  // the character after the name goes back
    if (c >= 0) source_.UngetChar(c);
    std::string_view text = source_.TextFrom(lexer_.token_start);
    if (SymbolRecord* r = symbols_.LookupName(text)) return r;
    return CreateSymbol(text);
}

// Scans a numeric constant in its radix (prefix $ or %, suffix b d h o q, or the default).
SymbolRecord* Assembler::ScanNumber(int first) {
    source_.SkipClass(kCharClass, kLetter | kDigit);
    int c = NextChar();  // the character after the number goes back
    if (c >= 0) source_.UngetChar(c);
    std::string_view text = source_.TextFrom(lexer_.token_start);
    std::string_view digits = text;
    unsigned radix = lexer_.default_radix;
    if (first == '$') {
        if (text.size() == 1) return location_;
        digits = text.substr(1);
        radix = 16;
    } else if (first == '%') {
        digits = text.substr(1);
        radix = 2;
    } else {
        switch (std::tolower(static_cast<unsigned char>(text.back()))) {
        case 'b': radix = 2; break;
        case 'd': radix = 10; break;
        case 'h': radix = 16; break;
        case 'o':
        case 'q': radix = 8; break;
        default: radix = 0; break;
        }
        if (radix) {
            digits = text.substr(0, text.size() - 1);
        } else {
            radix = lexer_.default_radix;
        }
    }
    uint32_t value = 0;
    bool reported = false;
    for (char ch : digits) {
        unsigned d = DigitValue(ch);
        if (d < radix) {
            value = value * radix + d;
        } else if (!reported) {
            ReportError(kErrIllegalDigit);
            reported = true;
        }
    }
    number_token_.value = static_cast<int32_t>(value);
    number_token_.flags = SymFixed;
    return &number_token_;
}

// Scans an operator or punctuation mark of one or two characters; null when none fits.
SymbolRecord* Assembler::ScanOperator(int first) {
    if (first == '\n') return symbols_.Reserved(ReservedId::Newline);
    int next = source_.PeekChar();
    if (next >= 0 && next != '\n') {
        char two[2] = {static_cast<char>(first), static_cast<char>(next)};
        if (SymbolRecord* r = symbols_.FindExact(std::string_view(two, 2))) {
            NextChar();
            return r;
        }
    }
    char one = static_cast<char>(first);
    return symbols_.FindExact(std::string_view(&one, 1));
}

// The unary-or-binary and location-counter rule, applied to every token returned.
SymbolRecord* Assembler::ApplyContext(SymbolRecord* t) {
    bool prefix = !lexer_.previous_token || (lexer_.previous_token->flags & SymReserved);
    auto rec = [&](ReservedId id) { return symbols_.Reserved(id); };
    switch (t->id) {
    case ReservedId::Plus:
    case ReservedId::UnaryPlus: t = prefix ? rec(ReservedId::UnaryPlus) : rec(ReservedId::Plus); break;
    case ReservedId::Minus:
    case ReservedId::UnaryMinus: t = prefix ? rec(ReservedId::UnaryMinus) : rec(ReservedId::Minus); break;
    case ReservedId::Multiply:
        if (prefix) t = location_;
        break;
    default: break;
    }
    lexer_.previous_token = t;
    return t;
}

}  // namespace tvx
