// The expression sub-network's routines: operands and operators are held on
// the TokenStack and reduced in place by operator precedence.
#include <cstdint>

#include "asm/context.h"
#include "asm/recognizer/routines.h"

namespace tvx {
namespace {

bool IsComparison(ReservedId id) {
    return id == ReservedId::Equal || id == ReservedId::NotEqual || id == ReservedId::GreaterEqual ||
           id == ReservedId::LessEqual || id == ReservedId::Greater || id == ReservedId::Less;
}

}  // namespace

namespace expressions {

void ApplyOperator(Statement& s, size_t i);

// Whether an entry is a binary operator.
bool IsBinaryOperator(const StackEntry& e) {
    if (!e.token) return false;
    switch (e.token->id) {
    case ReservedId::Multiply: case ReservedId::Divide: case ReservedId::Modulo:
    case ReservedId::ShiftLeft: case ReservedId::ShiftRight: case ReservedId::Plus: case ReservedId::Minus:
    case ReservedId::Equal: case ReservedId::NotEqual: case ReservedId::GreaterEqual:
    case ReservedId::LessEqual: case ReservedId::Greater: case ReservedId::Less:
    case ReservedId::And: case ReservedId::Or: case ReservedId::Xor:
        return (e.flags & SymReserved) != 0;
    default: return false;
    }
}

// Whether an entry is a unary operator.
bool IsUnaryOperator(const StackEntry& e) {
    if (!e.token || !(e.flags & SymReserved)) return false;
    ReservedId id = e.token->id;
    return id == ReservedId::UnaryPlus || id == ReservedId::UnaryMinus || id == ReservedId::Not;
}

// Whether an entry is an operator of either kind.
bool IsOperator(const StackEntry& e) { return IsBinaryOperator(e) || IsUnaryOperator(e); }

// The location counter as an operand.
StackEntry LocationEntry(Statement& s) {
    const SymbolRecord* location = s.run.location_;
    return StackEntry{s.run.location_, location->flags, location->value};
}

// Puts an entry below the current token's entry.
void InsertBelowCurrent(Statement& s, const StackEntry& e) {
    Recognizer& eng = s.engine;
    eng.StoreEntry(eng.token_index + 1, eng.stack[eng.token_index]);
    eng.stack[eng.token_index] = e;
    ++eng.token_index;
}

// Gives the NumberToken record the value and flags of a non-external result.
void SyncNumberToken(Statement& s, const StackEntry& e) {
    Assembler& run = s.run;
    run.lexer_.NumberToken().value = e.value;
    run.lexer_.NumberToken().flags = e.flags;
}

// Entry of OperandExpressionNet: HIGH and LOW of relocatable values are allowed.
Outcome AllowRelocHighLow(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    eng.high_low_reloc_allowed = true;
    return Outcome::Decline;
}

// Accepts a value; an undefined symbol in the second pass is error 12.
Outcome ExprOperandRoutine(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (!IsValue(e)) return Outcome::Decline;
    if (run.pass_two_ && (e.flags & SymUndefined)) run.report_.Error(kErrUndefinedLabel);
    return Outcome::Accept;
}

// Accepts a unary operator.
Outcome ExprUnary(Statement& s, int32_t) {
    return IsUnaryOperator(s.engine.stack[s.engine.token_index]) ? Outcome::Accept : Outcome::Decline;
}

// Accepts a binary operator after applying every operator below it that binds at least as tightly.
Outcome ExprBinary(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    const StackEntry& arriving = eng.stack[eng.token_index];
    if (!IsBinaryOperator(arriving)) return Outcome::Decline;
    const uint8_t binding = arriving.token->precedence;
    for (size_t j = eng.token_index; j-- > 0;) {
        const StackEntry& e = eng.stack[j];
        if (IsValue(e)) continue;
        if (IsOperator(e) && e.token->precedence <= binding) {
            ApplyOperator(s, j);
            j = eng.token_index;
            continue;
        }
        break;
    }
    return Outcome::Accept;
}

// Applies every operator from the top of the stack down; returns the index
// of the first entry that is neither a value nor an operator (or an index
// past the top when there is none).
size_t ReduceOperators(Statement& s) {
    Recognizer& eng = s.engine;
    size_t j = eng.token_index;
    while (j-- > 0) {
        const StackEntry& e = eng.stack[j];
        if (IsValue(e)) continue;
        if (!IsOperator(e)) return j;
        ApplyOperator(s, j);
        j = eng.token_index;
    }
    return SIZE_MAX;
}

// Accepts ")" when a "(" is open, after reducing what lies inside.
Outcome ExprClose(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (!IsToken(eng.current_token, ReservedId::CloseParen)) return Outcome::Decline;
    size_t j = ReduceOperators(s);
    if (j >= eng.token_index || !IsToken(eng.stack[j].token, ReservedId::OpenParen)) return Outcome::Decline;
    eng.stack[j] = eng.stack[j + 1];
    eng.token_index = j;
    MakeCurrent(run, eng.stack[j].token);
    return Outcome::Accept;
}

// Ends the expression at the current token: supplies a missing operand,
// closes open parentheses, reduces everything and leaves the result.
Outcome ExprEnd(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (eng.token_index == 0) return Outcome::Decline;
    const StackEntry& t = eng.stack[eng.token_index - 1];
    if (IsOperator(t) || IsToken(t.token, ReservedId::OpenParen)) {
        run.report_.Error(kErrMissingLabelDollar);
        InsertBelowCurrent(s, LocationEntry(s));
    } else if (!IsValue(t)) {
        return Outcome::Decline;  // empty: no result
    }
    size_t j = ReduceOperators(s);
    while (j < eng.token_index && IsToken(eng.stack[j].token, ReservedId::OpenParen)) {
        run.report_.Error(kErrMissingInserted, ")");
        for (size_t k = j; k < eng.token_index; ++k) eng.stack[k] = eng.stack[k + 1];
        --eng.token_index;
        j = ReduceOperators(s);
    }
    size_t r = j < eng.token_index ? j + 1 : 0;
    const StackEntry& term = eng.stack[eng.token_index];
    run.lexer_.PushBack(term.token, term.value, term.flags);
    eng.token_index = r;
    StackEntry& result = eng.stack[r];
    if (!(result.flags & SymExternal)) {
        result.token = &run.lexer_.NumberToken();
        SyncNumberToken(s, result);
    }
    MakeCurrent(run, result.token);
    return Outcome::Decline;
}

// Applies a leading HIGH or LOW to the result; ends the expression's
// permission for HIGH and LOW of relocatable values.
Outcome ExprHighLow(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    size_t r = eng.token_index;
    if (r > 0) {
        SymbolRecord* below = eng.stack[r - 1].token;
        bool high = IsToken(below, ReservedId::HIGH);
        bool low = IsToken(below, ReservedId::LOW);
        if (high || low) {
            if (!IsValue(eng.stack[r])) {
                run.report_.Error(kErrMissingLabelDollar);
                run.lexer_.PushBack(eng.current_token, eng.stack[r].value, eng.stack[r].flags);
                eng.stack[r] = LocationEntry(s);
            }
            StackEntry& e = eng.stack[r];
            if (e.flags & SymRelocatable) {
                if (!eng.high_low_reloc_allowed) run.report_.Error(kErrRelocatable);
                e.flags |= high ? SymHigh : SymLow;
            } else {
                int32_t v = e.value;
                if (high) v >>= 8;
                e.value = v & 0xFF;
            }
            if (!(e.flags & SymExternal)) {
                e.token = &run.lexer_.NumberToken();
                SyncNumberToken(s, e);
            }
            MakeCurrent(run, e.token);
        }
    }
    eng.high_low_reloc_allowed = false;
    return Outcome::Decline;
}

// An operator applied to its operands (left unused for a unary one): the
// result's flags and value, its token (the external operand's record, or null
// for the number token) and the errors found, which the caller reports.
OperatorResult Operate(ReservedId id, bool binary, const StackEntry& left, const StackEntry& right) {
    constexpr uint16_t kBoth = SymFixed | SymPass2;
    uint16_t flags = binary ? static_cast<uint16_t>(((left.flags | right.flags) & ~kBoth) |
                                                    (left.flags & right.flags & kBoth))
                            : right.flags;
    SymbolRecord* token = (right.flags & SymExternal)                 ? right.token
                          : (binary && (left.flags & SymExternal)) ? left.token
                                                                    : nullptr;
    const bool comparison = IsComparison(id);
    bool bad = false;
    if ((flags & SymRelocatable) &&
        !(id == ReservedId::Plus || id == ReservedId::Minus || id == ReservedId::UnaryPlus || comparison))
        bad = true;
    if (comparison && (flags & SymExternal)) bad = true;
    if (binary && (left.flags & SymExternal) && (right.flags & SymExternal)) bad = true;
    if (id == ReservedId::Minus && (right.flags & SymRelocatable)) {
        if ((left.flags & SymSegment) != (right.flags & SymRelocatable)) {
            bad = true;
        } else {
            flags &= static_cast<uint16_t>(~SymSegment);
        }
    }
    if (binary && (((left.flags & SymCode) && (right.flags & SymData)) ||
                   ((left.flags & SymData) && (right.flags & SymCode))))
        bad = true;

    const uint32_t a = static_cast<uint32_t>(left.value), b = static_cast<uint32_t>(right.value);
    const int32_t sa = left.value, sb = right.value;
    bool divide_by_zero = false;
    uint32_t r = 0;
    switch (id) {
    case ReservedId::Multiply: r = a * b; break;
    case ReservedId::Divide:
    case ReservedId::Modulo:
        if (sb == 0) {
            divide_by_zero = true;
            r = a;
        } else if (sa == INT32_MIN && sb == -1) {
            r = id == ReservedId::Divide ? a : 0;  // wraps instead of overflowing
        } else {
            r = static_cast<uint32_t>(id == ReservedId::Divide ? sa / sb : sa % sb);
        }
        break;
    case ReservedId::ShiftLeft: {
        uint32_t n = b & 0xFFFF;
        r = n >= 32 ? 0 : a << n;
        break;
    }
    case ReservedId::ShiftRight: {
        uint32_t n = b & 0xFFFF;
        r = n >= 32 ? (sa < 0 ? 0xFFFFFFFFu : 0) : static_cast<uint32_t>(sa >> n);
        break;
    }
    case ReservedId::Plus: r = a + b; break;
    case ReservedId::Minus: r = a - b; break;
    case ReservedId::UnaryPlus: r = b; break;
    case ReservedId::UnaryMinus: r = 0u - b; break;
    case ReservedId::Not: r = ~b; break;
    case ReservedId::Equal: r = sa == sb; break;
    case ReservedId::NotEqual: r = sa != sb; break;
    case ReservedId::GreaterEqual: r = sa >= sb; break;
    case ReservedId::LessEqual: r = sa <= sb; break;
    case ReservedId::Greater: r = sa > sb; break;
    case ReservedId::Less: r = sa < sb; break;
    case ReservedId::And: r = a & b; break;
    case ReservedId::Or: r = a | b; break;
    case ReservedId::Xor: r = a ^ b; break;
    default: break;
    }
    return OperatorResult{StackEntry{token, flags, static_cast<int32_t>(r)}, bad, divide_by_zero};
}

// Applies the operator at an index to its operands, with the relocation
// checks, and compacts the stack.
void ApplyOperator(Statement& s, size_t i) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const bool binary = IsBinaryOperator(eng.stack[i]);
    const StackEntry right = eng.stack[i + 1];
    const StackEntry left = binary ? eng.stack[i - 1] : StackEntry{};
    OperatorResult result = Operate(eng.stack[i].token->id, binary, left, right);
    if (result.relocation_error) run.report_.Error(kErrRelocatable);
    if (result.divide_by_zero) run.report_.Error(kErrDivideByZero);
    if (!result.entry.token) result.entry.token = &run.lexer_.NumberToken();

    const size_t at = binary ? i - 1 : i;
    eng.stack[at] = result.entry;
    if (!(result.entry.flags & SymExternal)) SyncNumberToken(s, eng.stack[at]);
    eng.stack[at + 1] = eng.stack[eng.token_index];
    eng.token_index = at + 1;
}

}  // namespace expressions

}  // namespace tvx
