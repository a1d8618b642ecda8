// The lexer: turns the characters of the current line into tokens, each a
// reference to a SymbolRecord.
#include <algorithm>
#include <string_view>

#include "asm/input/lexer.h"

#include "asm/input/char_class.h"
#include "asm/error_tables.h"
#include "asm/symbols/short_name.h"

namespace tvx {
namespace {

// An ASCII letter in lower case, every other character as it is.
constexpr int AsciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Value of a digit character in lower case (0-9, a-z as 10-35).
unsigned DigitValue(char c) {
    c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>(c - 'a' + 10);
}

}  // namespace

// The unary-or-binary and location-counter rule, applied to every token
// returned but a name or number (inline: each operator and each token set
// aside takes it).
inline SymbolRecord* Lexer::ApplyContext(const LexerInput& in, SymbolRecord* t) {
    auto rec = [&](ReservedId id) { return in.symbols.Reserved(id); };
    switch (t->id) {
    case ReservedId::Plus:
    case ReservedId::UnaryPlus: t = PrefixPlace() ? rec(ReservedId::UnaryPlus) : rec(ReservedId::Plus); break;
    case ReservedId::Minus:
    case ReservedId::UnaryMinus: t = PrefixPlace() ? rec(ReservedId::UnaryMinus) : rec(ReservedId::Minus); break;
    case ReservedId::Multiply:
        if (PrefixPlace()) t = location_;
        break;
    default: break;
    }
    state_.previous_token = t;
    return t;
}

// The next token of the current file, or null at its end. The line's
// characters are read in place by position; the source's scan is set once
// the token's characters are read.
SymbolRecord* Lexer::NextToken(const LexerInput& in) {
    SymbolRecord* t = nullptr;
    if (state_.pushback.token) {
        t = state_.pushback.token;
        if (t == &number_token_) {
            number_token_.value = state_.pushback.value;
            number_token_.flags = state_.pushback.flags;
        }
        state_.pushback = {};
        return ApplyContext(in, t);
    }
    SourceInput& source = in.source;
    for (;;) {
        if (source.AtLineEnd() && in.host.ReadLine() < 0) {
            state_.previous_token = nullptr;
            return nullptr;
        }
        const char* line = source.ScanLine();
        size_t pos = source.ScanPos();
        int c = SourceInput::CharAt(line, pos);
        if (state_.quote_char && c != state_.quote_char && c != '\n') {
            source.SetScan(pos, c);
            state_.token_start = pos - 1;
            number_token_.value = c;
            number_token_.flags = SymFixed;
            t = &number_token_;
            break;
        }
        if (IsBlank(c)) {  // the blanks run on to the next character
            pos = SourceInput::BlankRunEnd(line, pos);
            c = SourceInput::CharAt(line, pos);
        }
        if (c == ';') {  // a comment runs on to the newline
            pos = SourceInput::ClassRunEnd(line, pos, kInComment);
            c = SourceInput::CharAt(line, pos);
        }
        state_.token_start = pos > 0 ? pos - 1 : 0;
        if (IsNameStart(c) || (state_.collecting_macro && !IsBlank(c) && c != '\n')) {
            t = ScanName(in, pos, c);
            // A name is never an operator that the context turns into another,
            // except a definition's word, which runs to the next blank.
            if (t && !state_.collecting_macro) return state_.previous_token = t;
        } else if (IsDigit(c) || c == '$' || (c == '%' && PrefixPlace())) {
            return state_.previous_token = ScanNumber(in, pos, c);
        } else {
            source.SetScan(pos, c);
            t = ScanOperator(in, c);
        }
        if (t) break;
        if (in.host.SecondPass()) {
            source.BlankOut(state_.token_start);
            in.host.ReportError(kErrControlChar);
        }
    }
    return ApplyContext(in, t);
}

// Scans a name whose first character was taken (the scan is after it) and
// finds or creates its record.
SymbolRecord* Lexer::ScanName(const LexerInput& in, size_t pos, int first) {
    const char* line = in.source.ScanLine();
    if (state_.collecting_macro) {
        for (int c; (c = static_cast<unsigned char>(line[pos])) != 0 && !IsBlank(c) && c != '\n';) ++pos;
    } else {
        pos = SourceInput::ClassRunEnd(line, pos, kNameStart | kDigit);
    }
    pos = in.source.EndRun(pos, first);  // the character after the name stays
    std::string_view text(line + state_.token_start, pos - state_.token_start);
    if (SymbolRecord* r = in.symbols.LookupName(text)) return r;
    return in.host.CreateSymbol(text);
}

// Scans a numeric constant in its radix (prefix $ or %, suffix b d h o q, or
// the default) whose first character was taken.
SymbolRecord* Lexer::ScanNumber(const LexerInput& in, size_t pos, int first) {
    const char* line = in.source.ScanLine();
    pos = SourceInput::ClassRunEnd(line, pos, kLetter | kDigit);
    pos = in.source.EndRun(pos, first);  // the character after the number stays
    std::string_view text(line + state_.token_start, pos - state_.token_start);
    std::string_view digits = text;
    unsigned radix = state_.default_radix;
    if (first == '$') {
        if (text.size() == 1) return location_;
        digits = text.substr(1);
        radix = 16;
    } else if (first == '%') {
        digits = text.substr(1);
        radix = 2;
    } else {
        switch (AsciiLower(static_cast<unsigned char>(text.back()))) {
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
            radix = state_.default_radix;
        }
    }
    uint32_t value = 0;
    bool reported = false;
    for (char ch : digits) {
        unsigned d = DigitValue(ch);
        if (d < radix) {
            value = value * radix + d;
        } else if (!reported) {
            in.host.ReportError(kErrIllegalDigit);
            reported = true;
        }
    }
    number_token_.value = static_cast<int32_t>(value);
    number_token_.flags = SymFixed;
    return &number_token_;
}

// Scans an operator or punctuation mark of one or two characters; null when none fits.
SymbolRecord* Lexer::ScanOperator(const LexerInput& in, int first) {
    if (first == '\n') return in.symbols.Reserved(ReservedId::Newline);
    int next = in.source.PeekChar();
    if (next >= 0 && next != '\n') {
        char two[2] = {static_cast<char>(first), static_cast<char>(next)};
        if (SymbolRecord* r = in.symbols.FindExact(std::string_view(two, 2))) {
            NextChar(in);
            return r;
        }
    }
    if (first == '.' && IsNameStart(next)) {
        if (SymbolRecord* r = ScanDottedDirective(in)) return r;
    }
    char one = static_cast<char>(first);
    return in.symbols.FindExact(std::string_view(&one, 1));
}

// A "." with a name after it is a dotted directive (.ALIGN, .INCBIN, ...) when
// the two make one, in any case; otherwise null and nothing is read. A "." is
// punctuation that no statement takes, so these words give meaning only to
// lines that fail without them, and no user name can be one of them.
SymbolRecord* Lexer::ScanDottedDirective(const LexerInput& in) {
    std::string_view word = in.source.WordAhead(0, false);
    if (word.size() + 1 > kShortNameMax) return nullptr;
    char text[kShortNameMax];
    text[0] = '.';
    std::copy(word.begin(), word.end(), text + 1);
    SymbolRecord* r = in.symbols.LookupName(std::string_view(text, word.size() + 1));
    if (!r || !(r->flags & SymReserved)) return nullptr;
    in.source.SkipClass(kNameStart | kDigit);
    return r;
}

}  // namespace tvx
