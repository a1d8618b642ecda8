// The 65C02 operand grammars' routines: the opcode is formed from the
// mnemonic's instruction word as the operand is read, then emitted.
#include "asm/assembler.h"

namespace tvx {
namespace {

// The zero-page and the absolute form of an opcode differ in this bit.
constexpr uint8_t kAbsoluteBit = 0x08;
constexpr uint8_t ToAbsolute(uint8_t zero_page) { return zero_page | kAbsoluteBit; }
constexpr uint8_t ToZeroPage(uint8_t absolute) { return static_cast<uint8_t>(absolute & ~kAbsoluteBit); }
// Whether an absolute opcode has its zero-page form one bit away (abs, abs,X).
constexpr bool HasZeroPageForm(uint8_t absolute) { return (absolute & 0x0C) == 0x0C; }

// STZ's zero-page forms are not one bit away from its absolute ones.
struct StzForms {
    uint8_t absolute, zero_page;
};
constexpr StzForms kStzZeroPage[] = {
    {0x9C, 0x64},  // abs -> zp
    {0x9E, 0x74},  // abs,X -> zp,X
};
constexpr uint8_t kStzZeroPageMask = 0x80;  // zero-page mask value of STZ's address forms

void SetOpcode(uint32_t& word, uint8_t op) { word = (word & ~0xFFu) | op; }

}  // namespace

// Takes the operation-field token when it is STA (group 0) or a mnemonic of the group.
Outcome Assembler::SelectInstruction(int32_t argument) {
    const auto group = static_cast<InstructionGroup>(argument);
    SymbolRecord* t = current_token_;
    if (group == InstructionGroup::Store) {
        if (!IsToken(t, ReservedId::STA)) return Outcome::Decline;
    } else if (!(t->flags & SymReserved) || (t->flags & SymMacro) || t->id == ReservedId::STA ||
               GroupOf(static_cast<uint32_t>(t->value)) != group) {
        return Outcome::Decline;
    }
    insn_word_ = static_cast<uint32_t>(t->value);
    insn_mnemonic_ = t;
    zp_mask_ = 0;
    insn_zero_page_ = false;
    insn_operand_ = StackEntry{};
    if (group == InstructionGroup::Implied) EmitByte(BaseOpcode(insn_word_), 0, nullptr);
    return Outcome::Accept;
}

// Applies a token's change to the opcode being formed.
void Assembler::ModifyWord(int32_t packed) {
    uint8_t op = BaseOpcode(insn_word_);
    uint8_t v = ModifyValue(packed);
    switch (ModifyOperation(packed)) {
    case ModifyOp::Or: op |= v; break;
    case ModifyOp::Xor: op ^= v; break;
    case ModifyOp::And: op &= v; break;
    case ModifyOp::None: break;
    }
    SetOpcode(insn_word_, op);
}

// Accepts the given token and changes the opcode.
Outcome Assembler::ModifyOnToken(int32_t packed) {
    if (!IsToken(current_token_, ModifyToken(packed))) return Outcome::Decline;
    ModifyWord(packed);
    return Outcome::Accept;
}

// Expects the token (inserting it with error 7 when absent) and changes the opcode.
Outcome Assembler::ExpectModify(int32_t packed) {
    ReservedId token = ModifyToken(packed);
    if (packed & kIndexOfMnemonic)
        token = IndexesWithY(insn_word_) ? ReservedId::RegisterY : ReservedId::RegisterX;
    ExpectToken(static_cast<int32_t>(token));
    ModifyWord(packed);
    return Outcome::Accept;
}

// Accepts an index register and changes the opcode; another token declines.
Outcome Assembler::MatchIndex(int32_t packed) { return ModifyOnToken(packed); }

// Whether a value counts as known in this pass for automatic zero page.
bool Assembler::KnownInThisPass(uint16_t flags) const {
    return pass_two_ ? (flags & (SymFixed | SymPass2)) != 0 : !(flags & SymUndefined);
}

// The forced zero-page check: HIGH, LOW or external, or absolute in 0..255.
bool Assembler::PassesForcedZeroPage(const StackEntry& e) const {
    if (!IsValue(e)) return false;
    if (e.flags & (SymHigh | SymLow | SymExternal)) return true;
    return !(e.flags & SymSegment) && e.value >= 0 && e.value <= 255;
}

// Keeps the address operand for emission after a possible index; sets the
// absolute form, or checks the forced zero page.
Outcome Assembler::SaveOperand(int32_t mode) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) return Outcome::Decline;
    if (mode == kForcedZeroPage && !PassesForcedZeroPage(e)) return Outcome::Decline;
    insn_operand_ = e;
    const InstructionGroup group = GroupOf(insn_word_);
    if (mode == kForcedZeroPage) {
        insn_zero_page_ = true;
        zp_mask_ = 0;
        return Outcome::Accept;
    }
    insn_zero_page_ = false;
    if (group == InstructionGroup::StoreZero) {
        SetOpcode(insn_word_, SecondOpcode(insn_word_));
    } else if (group != InstructionGroup::Jump && group != InstructionGroup::JumpSubroutine) {
        SetOpcode(insn_word_, ToAbsolute(BaseOpcode(insn_word_)));
    }
    zp_mask_ = mode == kAutoZeroPage ? (group == InstructionGroup::StoreZero ? kStzZeroPageMask : kAbsoluteBit) : 0;
    return Outcome::Accept;
}

// Emits the opcode and the kept operand, choosing automatic zero page; then
// goes on to the successor's state with the same token.
Outcome Assembler::EmitInstruction(int32_t) {
    uint8_t op = BaseOpcode(insn_word_);
    bool zero_page = insn_zero_page_;
    const StackEntry& e = insn_operand_;
    if (!zero_page && zp_mask_ && KnownInThisPass(e.flags) &&
        ((e.flags & (SymHigh | SymLow)) || (!(e.flags & SymRelocatable) && e.value >= 0 && e.value <= 255))) {
        if (zp_mask_ == kStzZeroPageMask) {
            for (const StzForms& f : kStzZeroPage)
                if (op == f.absolute) {
                    op = f.zero_page;
                    zero_page = true;
                    break;
                }
        } else if (HasZeroPageForm(op)) {
            op = ToZeroPage(op);
            zero_page = true;
        }
    }
    EmitByte(op, 0, nullptr);
    uint16_t v = static_cast<uint16_t>(static_cast<uint32_t>(e.value));
    if (zero_page) {
        EmitByte(v, e.flags, e.token);
    } else {
        EmitWord(v, e.flags, e.token);
    }
    return Outcome::GoOn;
}

// Before an index of STX and STY the kept operand must be zero page.
Outcome Assembler::RequireZeroPage(int32_t) {
    if (!PassesForcedZeroPage(insn_operand_)) return Outcome::Decline;
    SetOpcode(insn_word_, ToZeroPage(BaseOpcode(insn_word_)));
    insn_zero_page_ = true;
    zp_mask_ = 0;
    return Outcome::GoOn;
}

// Emits the immediate form: the second opcode and the low byte of the value.
Outcome Assembler::EmitImmediate(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) return Outcome::Decline;
    EmitByte(SecondOpcode(insn_word_), 0, nullptr);
    EmitByte(static_cast<uint16_t>(static_cast<uint32_t>(e.value)), e.flags, e.token);
    return Outcome::Accept;
}

// Emits the accumulator form for the register name A.
Outcome Assembler::Accumulator(int32_t) {
    if (!IsToken(current_token_, ReservedId::RegisterA)) return Outcome::Decline;
    EmitByte(SecondOpcode(insn_word_), 0, nullptr);
    return Outcome::Accept;
}

// Emits a relative target: the displacement from the end of the instruction
// of this length must lie in -128..127 within the current segment.
Outcome Assembler::BranchTarget(int32_t length) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e) || (e.flags & SymExternal) || (e.flags & SymSegment) != (location_->flags & SymSegment))
        return Outcome::Decline;
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(e.value) -
                                     (static_cast<uint32_t>(location_->value) + static_cast<uint32_t>(length)));
    if (d < -128 || d > 127) return Outcome::Decline;
    if (length == 2) EmitByte(BaseOpcode(insn_word_), 0, nullptr);
    EmitByte(static_cast<uint16_t>(d & 0xFF), 0, nullptr);
    return Outcome::Accept;
}

// Puts a bit number 0..7 into the opcode.
Outcome Assembler::BitNumber(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e) || (e.flags & SymRelocatable) || e.value < 0 || e.value > 7) return Outcome::Decline;
    SetOpcode(insn_word_, static_cast<uint8_t>(BaseOpcode(insn_word_) | (e.value << 4)));
    return Outcome::Accept;
}

// Emits the opcode and a zero-page address of the bit instructions.
Outcome Assembler::ZeroPageAddress(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!PassesForcedZeroPage(e)) return Outcome::Decline;
    EmitByte(BaseOpcode(insn_word_), 0, nullptr);
    EmitByte(static_cast<uint16_t>(static_cast<uint32_t>(e.value)), e.flags, e.token);
    return Outcome::Accept;
}

}  // namespace tvx
