// The expression sub-network's routines: operands and operators are held on
// the TokenStack and reduced in place by operator precedence.
#include <cstdint>

#include "asm/assembler.h"

namespace tvx {
namespace {

bool IsComparison(ReservedId id) {
    return id == ReservedId::Equal || id == ReservedId::NotEqual || id == ReservedId::GreaterEqual ||
           id == ReservedId::LessEqual || id == ReservedId::Greater || id == ReservedId::Less;
}

}  // namespace

// Whether an entry is a binary operator.
bool Assembler::IsBinaryOperator(const StackEntry& e) const {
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
bool Assembler::IsUnaryOperator(const StackEntry& e) const {
    if (!e.token || !(e.flags & SymReserved)) return false;
    ReservedId id = e.token->id;
    return id == ReservedId::UnaryPlus || id == ReservedId::UnaryMinus || id == ReservedId::Not;
}

// Whether an entry is an operator of either kind.
bool Assembler::IsOperator(const StackEntry& e) const { return IsBinaryOperator(e) || IsUnaryOperator(e); }

// The location counter as an operand.
StackEntry Assembler::LocationEntry() const { return StackEntry{location_, location_->flags, location_->value}; }

// Puts an entry below the current token's entry.
void Assembler::InsertBelowCurrent(const StackEntry& e) {
    StoreEntry(token_index_ + 1, stack_[token_index_]);
    stack_[token_index_] = e;
    ++token_index_;
}

// Gives the NumberToken record the value and flags of a non-external result.
void Assembler::SyncNumberToken(const StackEntry& e) {
    number_token_.value = e.value;
    number_token_.flags = e.flags;
}

// Entry of OperandExpressionNet: HIGH and LOW of relocatable values are allowed.
Outcome Assembler::AllowRelocHighLow(int32_t) {
    high_low_reloc_allowed_ = true;
    return Outcome::Decline;
}

// Accepts a value; an undefined symbol in the second pass is error 12.
Outcome Assembler::ExprOperandRoutine(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) return Outcome::Decline;
    if (pass_two_ && (e.flags & SymUndefined)) ReportError(kErrUndefinedLabel);
    return Outcome::Accept;
}

// Accepts a unary operator.
Outcome Assembler::ExprUnary(int32_t) { return IsUnaryOperator(stack_[token_index_]) ? Outcome::Accept : Outcome::Decline; }

// Accepts a binary operator after applying every operator below it that binds at least as tightly.
Outcome Assembler::ExprBinary(int32_t) {
    const StackEntry& arriving = stack_[token_index_];
    if (!IsBinaryOperator(arriving)) return Outcome::Decline;
    const uint8_t binding = arriving.token->precedence;
    for (size_t j = token_index_; j-- > 0;) {
        const StackEntry& e = stack_[j];
        if (IsValue(e)) continue;
        if (IsOperator(e) && e.token->precedence <= binding) {
            ApplyOperator(j);
            j = token_index_;
            continue;
        }
        break;
    }
    return Outcome::Accept;
}

// Applies every operator from the top of the stack down; returns the index
// of the first entry that is neither a value nor an operator (or an index
// past the top when there is none).
size_t Assembler::ReduceOperators() {
    size_t j = token_index_;
    while (j-- > 0) {
        const StackEntry& e = stack_[j];
        if (IsValue(e)) continue;
        if (!IsOperator(e)) return j;
        ApplyOperator(j);
        j = token_index_;
    }
    return SIZE_MAX;
}

// Accepts ")" when a "(" is open, after reducing what lies inside.
Outcome Assembler::ExprClose(int32_t) {
    if (!IsToken(current_token_, ReservedId::CloseParen)) return Outcome::Decline;
    size_t j = ReduceOperators();
    if (j >= token_index_ || !IsToken(stack_[j].token, ReservedId::OpenParen)) return Outcome::Decline;
    stack_[j] = stack_[j + 1];
    token_index_ = j;
    MakeCurrent(stack_[j].token);
    return Outcome::Accept;
}

// Ends the expression at the current token: supplies a missing operand,
// closes open parentheses, reduces everything and leaves the result.
Outcome Assembler::ExprEnd(int32_t) {
    if (token_index_ == 0) return Outcome::Decline;
    const StackEntry& t = stack_[token_index_ - 1];
    if (IsOperator(t) || IsToken(t.token, ReservedId::OpenParen)) {
        ReportError(kErrMissingLabelDollar);
        InsertBelowCurrent(LocationEntry());
    } else if (!IsValue(t)) {
        return Outcome::Decline;  // empty: no result
    }
    size_t j = ReduceOperators();
    while (j < token_index_ && IsToken(stack_[j].token, ReservedId::OpenParen)) {
        ReportError(kErrMissingInserted, ")");
        for (size_t k = j; k < token_index_; ++k) stack_[k] = stack_[k + 1];
        --token_index_;
        j = ReduceOperators();
    }
    size_t r = j < token_index_ ? j + 1 : 0;
    const StackEntry& term = stack_[token_index_];
    PushBack(term.token, term.value, term.flags);
    token_index_ = r;
    StackEntry& result = stack_[r];
    if (!(result.flags & SymExternal)) {
        result.token = &number_token_;
        SyncNumberToken(result);
    }
    MakeCurrent(result.token);
    return Outcome::Decline;
}

// Applies a leading HIGH or LOW to the result; ends the expression's
// permission for HIGH and LOW of relocatable values.
Outcome Assembler::ExprHighLow(int32_t) {
    size_t r = token_index_;
    if (r > 0) {
        SymbolRecord* below = stack_[r - 1].token;
        bool high = IsToken(below, ReservedId::HIGH);
        bool low = IsToken(below, ReservedId::LOW);
        if (high || low) {
            if (!IsValue(stack_[r])) {
                ReportError(kErrMissingLabelDollar);
                PushBack(current_token_, stack_[r].value, stack_[r].flags);
                stack_[r] = LocationEntry();
            }
            StackEntry& e = stack_[r];
            if (e.flags & SymRelocatable) {
                if (!high_low_reloc_allowed_) ReportError(kErrRelocatable);
                e.flags |= high ? SymHigh : SymLow;
            } else {
                int32_t v = e.value;
                if (high) v >>= 8;
                e.value = v & 0xFF;
            }
            if (!(e.flags & SymExternal)) {
                e.token = &number_token_;
                SyncNumberToken(e);
            }
            MakeCurrent(e.token);
        }
    }
    high_low_reloc_allowed_ = false;
    return Outcome::Decline;
}

// Applies the operator at an index to its operands, with the relocation
// checks, and compacts the stack.
void Assembler::ApplyOperator(size_t i) {
    const bool binary = IsBinaryOperator(stack_[i]);
    const ReservedId id = stack_[i].token->id;
    const StackEntry right = stack_[i + 1];
    const StackEntry left = binary ? stack_[i - 1] : StackEntry{};

    constexpr uint16_t kBoth = SymFixed | SymPass2;
    uint16_t flags = binary ? static_cast<uint16_t>(((left.flags | right.flags) & ~kBoth) |
                                                    (left.flags & right.flags & kBoth))
                            : right.flags;
    SymbolRecord* token = (right.flags & SymExternal)                 ? right.token
                          : (binary && (left.flags & SymExternal)) ? left.token
                                                                    : &number_token_;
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
    if (bad) ReportError(kErrRelocatable);

    const uint32_t a = static_cast<uint32_t>(left.value), b = static_cast<uint32_t>(right.value);
    const int32_t sa = left.value, sb = right.value;
    uint32_t r = 0;
    switch (id) {
    case ReservedId::Multiply: r = a * b; break;
    case ReservedId::Divide:
    case ReservedId::Modulo:
        if (sb == 0) {
            ReportError(kErrDivideByZero);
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

    const size_t at = binary ? i - 1 : i;
    stack_[at] = StackEntry{token, flags, static_cast<int32_t>(r)};
    if (!(flags & SymExternal)) SyncNumberToken(stack_[at]);
    stack_[at + 1] = stack_[token_index_];
    token_index_ = at + 1;
}

}  // namespace tvx
