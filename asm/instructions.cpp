// The 65C02 operand grammars' routines: the opcode is formed from the
// mnemonic's instruction word as the operand is read, then emitted.
#include "asm/assembler.h"
#include "asm/routines.h"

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

namespace instructions {

// Takes the operation-field token when it is STA (group 0) or a mnemonic of the group.
Outcome SelectInstruction(Statement& s, int32_t argument) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const auto group = static_cast<InstructionGroup>(argument);
    SymbolRecord* t = eng.current_token;
    if (group == InstructionGroup::Store) {
        if (!IsToken(t, ReservedId::STA)) return Outcome::Decline;
    } else if (!(t->flags & SymReserved) || (t->flags & SymMacro) || t->id == ReservedId::STA ||
               GroupOf(static_cast<uint32_t>(t->value)) != group) {
        return Outcome::Decline;
    }
    run.insn_word_ = static_cast<uint32_t>(t->value);
    run.insn_mnemonic_ = t;
    run.zp_mask_ = 0;
    run.insn_zero_page_ = false;
    run.insn_operand_ = StackEntry{};
    if (group == InstructionGroup::Implied) run.EmitByte(BaseOpcode(run.insn_word_), 0, nullptr);
    return Outcome::Accept;
}

// Applies a token's change to the opcode being formed.
void ModifyWord(Statement& s, int32_t packed) {
    Assembler& run = s.run;
    uint8_t op = BaseOpcode(run.insn_word_);
    uint8_t v = ModifyValue(packed);
    switch (ModifyOperation(packed)) {
    case ModifyOp::Or: op |= v; break;
    case ModifyOp::Xor: op ^= v; break;
    case ModifyOp::And: op &= v; break;
    case ModifyOp::None: break;
    }
    SetOpcode(run.insn_word_, op);
}

// Accepts the given token and changes the opcode.
Outcome ModifyOnToken(Statement& s, int32_t packed) {
    Recognizer& eng = s.engine;
    if (!IsToken(eng.current_token, ModifyToken(packed))) return Outcome::Decline;
    ModifyWord(s, packed);
    return Outcome::Accept;
}

// Expects the token (inserting it with error 7 when absent) and changes the opcode.
Outcome ExpectModify(Statement& s, int32_t packed) {
    Assembler& run = s.run;
    ReservedId token = ModifyToken(packed);
    if (packed & kIndexOfMnemonic)
        token = IndexesWithY(run.insn_word_) ? ReservedId::RegisterY : ReservedId::RegisterX;
    statement::ExpectToken(s, static_cast<int32_t>(token));
    ModifyWord(s, packed);
    return Outcome::Accept;
}

// Accepts an index register and changes the opcode; another token declines.
Outcome MatchIndex(Statement& s, int32_t packed) { return ModifyOnToken(s, packed); }

// Whether a value counts as known in this pass for automatic zero page.
bool KnownInThisPass(Statement& s, uint16_t flags) {
    Assembler& run = s.run;
    return run.pass_two_ ? (flags & (SymFixed | SymPass2)) != 0 : !(flags & SymUndefined);
}

// The forced zero-page check: HIGH, LOW or external, or absolute in 0..255.
bool PassesForcedZeroPage(const StackEntry& e) {
    if (!IsValue(e)) return false;
    if (e.flags & (SymHigh | SymLow | SymExternal)) return true;
    return !(e.flags & SymSegment) && e.value >= 0 && e.value <= 255;
}

// Keeps the address operand for emission after a possible index; sets the
// absolute form, or checks the forced zero page.
Outcome SaveOperand(Statement& s, int32_t mode) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (!IsValue(e)) return Outcome::Decline;
    if (mode == kForcedZeroPage && !PassesForcedZeroPage(e)) return Outcome::Decline;
    run.insn_operand_ = e;
    const InstructionGroup group = GroupOf(run.insn_word_);
    if (mode == kForcedZeroPage) {
        run.insn_zero_page_ = true;
        run.zp_mask_ = 0;
        return Outcome::Accept;
    }
    run.insn_zero_page_ = false;
    if (group == InstructionGroup::StoreZero) {
        SetOpcode(run.insn_word_, SecondOpcode(run.insn_word_));
    } else if (group != InstructionGroup::Jump && group != InstructionGroup::JumpSubroutine) {
        SetOpcode(run.insn_word_, ToAbsolute(BaseOpcode(run.insn_word_)));
    }
    run.zp_mask_ = mode == kAutoZeroPage ? (group == InstructionGroup::StoreZero ? kStzZeroPageMask : kAbsoluteBit) : 0;
    return Outcome::Accept;
}

// Emits the opcode and the kept operand, choosing automatic zero page; then
// goes on to the successor's state with the same token.
Outcome EmitInstruction(Statement& s, int32_t) {
    Assembler& run = s.run;
    uint8_t op = BaseOpcode(run.insn_word_);
    bool zero_page = run.insn_zero_page_;
    const StackEntry& e = run.insn_operand_;
    if (!zero_page && run.zp_mask_ && KnownInThisPass(s, e.flags) &&
        ((e.flags & (SymHigh | SymLow)) || (!(e.flags & SymRelocatable) && e.value >= 0 && e.value <= 255))) {
        if (run.zp_mask_ == kStzZeroPageMask) {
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
    run.EmitByte(op, 0, nullptr);
    uint16_t v = static_cast<uint16_t>(static_cast<uint32_t>(e.value));
    if (zero_page) {
        run.EmitByte(v, e.flags, e.token);
    } else {
        run.EmitWord(v, e.flags, e.token);
    }
    return Outcome::GoOn;
}

// Before an index of STX and STY the kept operand must be zero page.
Outcome RequireZeroPage(Statement& s, int32_t) {
    Assembler& run = s.run;
    if (!PassesForcedZeroPage(run.insn_operand_)) return Outcome::Decline;
    SetOpcode(run.insn_word_, ToZeroPage(BaseOpcode(run.insn_word_)));
    run.insn_zero_page_ = true;
    run.zp_mask_ = 0;
    return Outcome::GoOn;
}

// Emits the immediate form: the second opcode and the low byte of the value.
Outcome EmitImmediate(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (!IsValue(e)) return Outcome::Decline;
    run.EmitByte(SecondOpcode(run.insn_word_), 0, nullptr);
    run.EmitByte(static_cast<uint16_t>(static_cast<uint32_t>(e.value)), e.flags, e.token);
    return Outcome::Accept;
}

// Emits the accumulator form for the register name A.
Outcome Accumulator(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (!IsToken(eng.current_token, ReservedId::RegisterA)) return Outcome::Decline;
    run.EmitByte(SecondOpcode(run.insn_word_), 0, nullptr);
    return Outcome::Accept;
}

// Emits a relative target: the displacement from the end of the instruction
// of this length must lie in -128..127 within the current segment.
Outcome BranchTarget(Statement& s, int32_t length) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (!IsValue(e) || (e.flags & SymExternal) || (e.flags & SymSegment) != (run.location_->flags & SymSegment))
        return Outcome::Decline;
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(e.value) -
                                     (static_cast<uint32_t>(run.location_->value) + static_cast<uint32_t>(length)));
    if (d < -128 || d > 127) return Outcome::Decline;
    if (length == 2) run.EmitByte(BaseOpcode(run.insn_word_), 0, nullptr);
    run.EmitByte(static_cast<uint16_t>(d & 0xFF), 0, nullptr);
    return Outcome::Accept;
}

// Puts a bit number 0..7 into the opcode.
Outcome BitNumber(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (!IsValue(e) || (e.flags & SymRelocatable) || e.value < 0 || e.value > 7) return Outcome::Decline;
    SetOpcode(run.insn_word_, static_cast<uint8_t>(BaseOpcode(run.insn_word_) | (e.value << 4)));
    return Outcome::Accept;
}

// Emits the opcode and a zero-page address of the bit instructions.
Outcome ZeroPageAddress(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const StackEntry& e = eng.stack[eng.token_index];
    if (!PassesForcedZeroPage(e)) return Outcome::Decline;
    run.EmitByte(BaseOpcode(run.insn_word_), 0, nullptr);
    run.EmitByte(static_cast<uint16_t>(static_cast<uint32_t>(e.value)), e.flags, e.token);
    return Outcome::Accept;
}

}  // namespace instructions

}  // namespace tvx
