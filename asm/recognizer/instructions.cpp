// The 65C02 operand grammars' routines: the opcode is formed from the
// mnemonic's instruction word as the operand is read (InstructionEncoder),
// then emitted; every opcode byte leaves through EmitOpcode.
#include <string>

#include "asm/context.h"
#include "asm/outputs/object_emit.h"
#include "asm/recognizer/routines.h"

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

// The one point where an opcode byte leaves: the CPU profile must have the
// opcode in the mode the operand's edits gave. A refused opcode is reported
// ("LDA (zero page)") and the bytes are emitted as they are, so that the
// sizes stay those of the first pass.
void EmitOpcode(Statement& s, uint8_t opcode, cpu::Mode mode) {
    Assembler& run = s.run;
    InstructionEncoder& enc = run.encoder_;
    if (!enc.Allows(opcode, mode)) [[unlikely]] {
        enc.refused = enc.mnemonic ? enc.mnemonic->name : std::string(cpu::kOpcodes[opcode].mnemonic);
        enc.refused.append(" ").append(cpu::ModeName(mode)).push_back('\0');
        enc.refused.append(cpu::ProfileName(enc.profile));
        run.report_.Error(kErrNotOnThisCpu, enc.refused);
    }
    EmitByte(run, opcode, 0, nullptr);
}

// Whether a value counts as known in this pass for automatic zero page.
bool KnownInThisPass(bool pass_two, uint16_t flags) {
    return pass_two ? (flags & (SymFixed | SymPass2)) != 0 : !(flags & SymUndefined);
}

}  // namespace

namespace instructions {

// The forced zero-page check: HIGH, LOW or external, or absolute in 0..255.
bool PassesForcedZeroPage(const StackEntry& e) {
    if (!IsValue(e)) return false;
    if (e.flags & (SymHigh | SymLow | SymExternal)) return true;
    return !(e.flags & SymSegment) && e.value >= 0 && e.value <= 255;
}

// Whether a value is a bit number 0..7 (BBR, BBS, RMB, SMB).
bool IsBitNumber(const StackEntry& e) {
    return IsValue(e) && !(e.flags & SymRelocatable) && e.value >= 0 && e.value <= 7;
}

// Takes the operation-field token when it is STA (group 0) or a mnemonic of the group.
Outcome SelectInstruction(Statement& s, int32_t argument) {
    const auto group = static_cast<InstructionGroup>(argument);
    SymbolRecord* t = s.engine.current_token;
    if (group == InstructionGroup::Store) {
        if (!IsToken(t, ReservedId::STA)) return Outcome::Decline;
    } else if (!(t->flags & SymReserved) || (t->flags & SymMacro) || t->id == ReservedId::STA ||
               GroupOf(static_cast<uint32_t>(t->value)) != group) {
        return Outcome::Decline;
    }
    InstructionEncoder& enc = s.run.encoder_;
    enc.Start(t);
    if (group == InstructionGroup::Implied) EmitOpcode(s, enc.Opcode(), cpu::Mode::Implied);
    return Outcome::Accept;
}

// Accepts the given token and changes the opcode.
Outcome ModifyOnToken(Statement& s, int32_t packed) {
    if (!IsToken(s.engine.current_token, ModifyToken(packed))) return Outcome::Decline;
    s.run.encoder_.Edit(packed);
    return Outcome::Accept;
}

// Expects the token (inserting it with error 7 when absent) and changes the opcode.
Outcome ExpectModify(Statement& s, int32_t packed) {
    InstructionEncoder& enc = s.run.encoder_;
    ReservedId token = ModifyToken(packed);
    if (packed & kIndexOfMnemonic) token = IndexesWithY(enc.word) ? ReservedId::RegisterY : ReservedId::RegisterX;
    statement::ExpectToken(s, static_cast<int32_t>(token));
    enc.Edit(packed);
    return Outcome::Accept;
}

// Accepts an index register and changes the opcode; another token declines.
Outcome MatchIndex(Statement& s, int32_t packed) { return ModifyOnToken(s, packed); }

// Keeps the address operand for emission after a possible index; sets the
// absolute form, or checks the forced zero page.
Outcome SaveOperand(Statement& s, int32_t mode) {
    const StackEntry& e = s.engine.stack[s.engine.token_index];
    if (!IsValue(e)) return Outcome::Decline;
    if (mode == kForcedZeroPage && !PassesForcedZeroPage(e)) return Outcome::Decline;
    InstructionEncoder& enc = s.run.encoder_;
    enc.operand = e;
    const InstructionGroup group = GroupOf(enc.word);
    if (mode == kForcedZeroPage) {
        enc.zero_page = true;
        enc.zp_mask = 0;
        enc.AddressMode(true);
        return Outcome::Accept;
    }
    enc.zero_page = false;
    if (group == InstructionGroup::StoreZero) {
        enc.SetOpcode(SecondOpcode(enc.word));
    } else if (group != InstructionGroup::Jump && group != InstructionGroup::JumpSubroutine) {
        enc.SetOpcode(ToAbsolute(enc.Opcode()));
    }
    enc.AddressMode(false);
    enc.zp_mask = mode == kAutoZeroPage ? (group == InstructionGroup::StoreZero ? kStzZeroPageMask : kAbsoluteBit) : 0;
    return Outcome::Accept;
}

// Emits the opcode and the kept operand, choosing automatic zero page; then
// goes on to the successor's state with the same token.
Outcome EmitInstruction(Statement& s, int32_t) {
    Assembler& run = s.run;
    InstructionEncoder& enc = run.encoder_;
    uint8_t op = enc.Opcode();
    bool zero_page = enc.zero_page;
    const StackEntry& e = enc.operand;
    if (!zero_page && enc.zp_mask && KnownInThisPass(run.pass_two_, e.flags) &&
        ((e.flags & (SymHigh | SymLow)) || (!(e.flags & SymRelocatable) && e.value >= 0 && e.value <= 255))) {
        if (enc.zp_mask == kStzZeroPageMask) {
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
        if (zero_page) enc.ChooseZeroPage();
    }
    EmitOpcode(s, op, enc.mode);
    uint16_t v = static_cast<uint16_t>(static_cast<uint32_t>(e.value));
    if (zero_page) {
        EmitByte(run, v, e.flags, e.token);
    } else {
        EmitWord(run, v, e.flags, e.token);
    }
    return Outcome::GoOn;
}

// Before an index of STX and STY the kept operand must be zero page.
Outcome RequireZeroPage(Statement& s, int32_t) {
    InstructionEncoder& enc = s.run.encoder_;
    if (!PassesForcedZeroPage(enc.operand)) return Outcome::Decline;
    enc.SetOpcode(ToZeroPage(enc.Opcode()));
    enc.zero_page = true;
    enc.zp_mask = 0;
    enc.ChooseZeroPage();
    return Outcome::GoOn;
}

// Emits the immediate form: the second opcode and the low byte of the value.
Outcome EmitImmediate(Statement& s, int32_t) {
    const StackEntry& e = s.engine.stack[s.engine.token_index];
    if (!IsValue(e)) return Outcome::Decline;
    EmitOpcode(s, SecondOpcode(s.run.encoder_.word), cpu::Mode::Immediate);
    EmitByte(s.run, static_cast<uint16_t>(static_cast<uint32_t>(e.value)), e.flags, e.token);
    return Outcome::Accept;
}

// Emits the accumulator form for the register name A.
Outcome Accumulator(Statement& s, int32_t) {
    if (!IsToken(s.engine.current_token, ReservedId::RegisterA)) return Outcome::Decline;
    EmitOpcode(s, SecondOpcode(s.run.encoder_.word), cpu::Mode::Accumulator);
    return Outcome::Accept;
}

// Emits a relative target: the displacement from the end of the instruction
// of this length must lie in -128..127 within the current segment.
Outcome BranchTarget(Statement& s, int32_t length) {
    Assembler& run = s.run;
    const StackEntry& e = s.engine.stack[s.engine.token_index];
    if (!IsValue(e) || (e.flags & SymExternal) || (e.flags & SymSegment) != (run.location_->flags & SymSegment))
        return Outcome::Decline;
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(e.value) -
                                     (static_cast<uint32_t>(run.location_->value) + static_cast<uint32_t>(length)));
    if (d < -128 || d > 127) return Outcome::Decline;
    if (length == 2) EmitOpcode(s, run.encoder_.Opcode(), cpu::Mode::Relative);
    EmitByte(run, static_cast<uint16_t>(d & 0xFF), 0, nullptr);
    return Outcome::Accept;
}

// Puts a bit number 0..7 into the opcode.
Outcome BitNumber(Statement& s, int32_t) {
    const StackEntry& e = s.engine.stack[s.engine.token_index];
    if (!IsBitNumber(e)) return Outcome::Decline;
    InstructionEncoder& enc = s.run.encoder_;
    enc.SetOpcode(static_cast<uint8_t>(enc.Opcode() | (e.value << 4)));
    return Outcome::Accept;
}

// Emits the opcode and a zero-page address of the bit instructions (BBR and
// BBS go on to their target, RMB and SMB end here).
Outcome ZeroPageAddress(Statement& s, int32_t) {
    const StackEntry& e = s.engine.stack[s.engine.token_index];
    if (!PassesForcedZeroPage(e)) return Outcome::Decline;
    InstructionEncoder& enc = s.run.encoder_;
    const bool branch = GroupOf(enc.word) == InstructionGroup::BranchOnBit;
    EmitOpcode(s, enc.Opcode(), branch ? cpu::Mode::ZeroPageRelative : cpu::Mode::ZeroPage);
    EmitByte(s.run, static_cast<uint16_t>(static_cast<uint32_t>(e.value)), e.flags, e.token);
    return Outcome::Accept;
}

}  // namespace instructions

}  // namespace tvx
