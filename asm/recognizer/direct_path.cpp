// The direct path of the common statement forms. A statement is read first
// (every token into a buffer, each with the stack entry the walk would give it
// on arrival) and checked against what the walk's routines would decline or
// report before the last token read; only then are the routines called, in
// the walk's order, with the stack entries and current tokens the walk would
// give them, and the statement ends through EndStatement. A statement that
// does not fit is handed to the walk token by token as it was read.
#include "asm/recognizer/direct_path.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include "asm/context.h"
#include "asm/error_report.h"
#include "asm/outputs/object_emit.h"
#include "asm/recognizer/routines.h"

namespace tvx {
namespace {

namespace st = statement;
namespace ex = expressions;
namespace in = instructions;
namespace di = directives;
namespace co = conditionals;
namespace ma = macros;
using R = ReservedId;
using G = InstructionGroup;

constexpr size_t kMostTokens = 48;  // a longer statement goes to the walk
constexpr size_t kMostSteps = 64;
constexpr size_t kOperandSlot = 2;  // where the routines find the operand on the stack

constexpr int32_t IG(G g) { return static_cast<int32_t>(g); }
constexpr int32_t kMnemonicIndex = ModifyArg(R::RegisterX, kToIndexed) | kIndexOfMnemonic;

// What the walk would do with the statement, one routine call (or the
// cross-reference uses of an operand's names) per step.
enum class Do : uint8_t {
    Select,        // SelectInstruction: the mnemonic current
    Modify,        // ModifyOnToken (and MatchIndex): the token current
    ExpectModify,  // ExpectModify with the token current (it is the one expected)
    Save,          // SaveOperand of the operand
    Emit,          // EmitInstruction
    Immediate,     // EmitImmediate
    Accumulator,   // Accumulator: A current
    Branch,        // BranchTarget, or its error node when it declines
    BitNumber,     // BitNumber
    ZeroPage,      // ZeroPageAddress
    RequireZeroPage,
    DataByte,
    DataWord,
    SetValue,  // SetSymbolValue
    Origin,    // SetOrigin
    Uses,      // the cross-reference uses of the operand's names, as they arrived
};

struct Step {
    Do what = Do::Select;
    int32_t argument = 0;
    SymbolRecord* token = nullptr;
    StackEntry operand;
    uint8_t first_use = 0, uses = 0;  // Uses: the names in the use list
};

// An operand read: the result the walk's expression net leaves, and its
// names for the cross-reference.
struct Operand {
    StackEntry result;
    uint8_t first_use = 0, uses = 0;
};

}  // namespace

// What the direct path keeps while it reads a statement (kept for a whole
// pass, so that a statement does not set up its buffers again).
class DirectReader {
public:
    DirectReader(Statement& s, const LexerInput& in)
        : s_(s), in_(in), run_(s.run), number_(&s.run.lexer_.NumberToken()), pass_two_(s.run.pass_two_) {}

    // Reads and takes the statement, or hands it to the walk.
    bool Take(SymbolRecord* first) {
        labelled_ = ended_ = false;
        count_ = steps_count_ = uses_count_ = 0;
        Add(first);
        if (Read()) {
            Commit();
            return true;
        }
        return HandOver();
    }

private:
    // ---- reading

    void Add(SymbolRecord* t) {
        tokens_[count_] = t;
        entries_[count_] = EntryOf(t);
        ++count_;
    }
    // The next token, or null when the statement is too long or the file ended.
    SymbolRecord* Next() {
        if (count_ == kMostTokens) return nullptr;
        SymbolRecord* t = run_.lexer_.NextToken(in_);
        if (!t) {
            ended_ = true;
            return nullptr;
        }
        Add(t);
        return t;
    }
    const StackEntry& LastEntry() const { return entries_[count_ - 1]; }
    bool AddStep(Step step) {
        if (steps_count_ == kMostSteps) return false;
        steps_[steps_count_++] = step;
        return true;
    }
    bool AddStep(Do what, int32_t argument = 0, SymbolRecord* token = nullptr) {
        Step step{};
        step.what = what;
        step.argument = argument;
        step.token = token;
        return AddStep(step);
    }
    bool AddOperandStep(Do what, const Operand& o, int32_t argument = 0) {
        Step step{};
        step.what = what;
        step.argument = argument;
        step.operand = o.result;
        step.first_use = o.first_use;
        step.uses = o.uses;
        return AddStep(step);
    }
    bool AddUses(const Operand& o) { return o.uses == 0 || AddOperandStep(Do::Uses, o); }

    static bool Is(const SymbolRecord* t, R id) { return t && t->id == id && (t->flags & SymReserved); }
    // A user name that can be a label or a value (no macro's name).
    static bool IsUserName(const SymbolRecord* t) {
        return t->id == R::None && !(t->flags & (SymReserved | SymMacro));
    }
    bool IsValueToken(const SymbolRecord* t) const {
        return t == number_ || t == run_.location_ || IsUserName(t);
    }

    // Reads an expression from its first token t (read): [HIGH|LOW] value
    // {+|- value}; operand_net for the nets that allow HIGH and LOW of a
    // relocatable value. On success term is the token after it.
    bool ReadExpression(SymbolRecord* t, bool operand_net, Operand& out, SymbolRecord*& term) {
        R high_low = R::None;
        if (Is(t, R::HIGH) || Is(t, R::LOW)) {
            high_low = t->id;
            if (!(t = Next())) return false;
        }
        out.first_use = static_cast<uint8_t>(uses_count_);
        if (!TakeValue(t)) return false;
        StackEntry acc = LastEntry();
        if (!(t = Next())) return false;
        while (Is(t, R::Plus) || Is(t, R::Minus)) {
            const R op = t->id;
            SymbolRecord* v = Next();
            if (!v || !TakeValue(v)) return false;
            const StackEntry right = LastEntry();
            if (!(t = Next())) return false;
            // The walk applies the operator when the token after its right operand arrives.
            ex::OperatorResult r = ex::Operate(op, true, acc, right);
            if (r.relocation_error || r.divide_by_zero) return false;
            acc = r.entry;
            if (!acc.token) acc.token = number_;
            Sync(acc);
        }
        if (high_low != R::None) {
            if (acc.flags & SymRelocatable) {
                if (!operand_net) return false;  // an error of the walk's
                acc.flags |= high_low == R::HIGH ? SymHigh : SymLow;
            } else {
                int32_t v = acc.value;
                if (high_low == R::HIGH) v >>= 8;
                acc.value = v & 0xFF;
            }
        }
        if (!(acc.flags & SymExternal)) acc.token = number_;
        Sync(acc);
        out.result = acc;
        out.uses = static_cast<uint8_t>(uses_count_ - out.first_use);
        term = t;
        return true;
    }
    // A value token of an expression: an undefined name in the second pass is
    // an error the walk reports on its arrival.
    bool TakeValue(SymbolRecord* t) {
        if (!IsValueToken(t)) return false;
        const StackEntry& e = LastEntry();
        if (pass_two_ && (e.flags & SymUndefined)) return false;
        if (!(t->flags & (SymReserved | SymExternal)) && t != number_) uses_[uses_count_++] = t;
        return true;
    }
    // The number token carries every non-external result as the walk leaves it.
    void Sync(const StackEntry& e) {
        if (e.flags & SymExternal) return;
        number_->value = e.value;
        number_->flags = e.flags;
    }

    bool Read() {
        SymbolRecord* t = tokens_[0];
        if (IsUserName(t)) {
            labelled_ = true;
            if (!(t = Next())) return false;
            if (Is(t, R::Colon) && !(t = Next())) return false;
        }
        if (Is(t, R::Newline)) return true;
        if (t->flags & SymMacro) return false;
        if (Is(t, R::Mnemonic) || Is(t, R::STA)) return ReadInstruction(t);
        if (Is(t, R::DB) || Is(t, R::DW)) return ReadData(t->id == R::DB ? Do::DataByte : Do::DataWord);
        if (Is(t, R::EQU) || Is(t, R::Set)) return labelled_ && !(entries_[0].flags & SymExternal) && ReadValue(t->id == R::EQU);
        if (Is(t, R::ORG)) return ReadOrigin();
        return false;
    }

    bool ReadData(Do what) {
        for (;;) {
            SymbolRecord* t = Next();
            Operand o;
            if (!t || !ReadExpression(t, true, o, t)) return false;
            if (!AddUses(o) || !AddOperandStep(what, o)) return false;
            if (Is(t, R::Newline)) return true;
            if (!Is(t, R::Comma)) return false;
        }
    }

    bool ReadValue(bool is_equ) {
        SymbolRecord* t = Next();
        Operand o;
        if (!t || !ReadExpression(t, false, o, t) || !Is(t, R::Newline)) return false;
        if (o.result.flags & SymExternal) return false;  // SetSymbolValue declines
        return AddOperandStep(Do::SetValue, o, is_equ ? 1 : 0);
    }

    bool ReadOrigin() {
        SymbolRecord* t = Next();
        Operand o;
        if (!t || !ReadExpression(t, false, o, t) || !Is(t, R::Newline)) return false;
        const uint16_t seg = o.result.flags & SymSegment;
        if ((o.result.flags & SymExternal) || (seg && seg != (run_.location_->flags & SymSegment))) return false;
        return AddOperandStep(Do::Origin, o);
    }

    // The rest of the line must be the newline.
    bool EndsHere() {
        SymbolRecord* t = Next();
        return t && Is(t, R::Newline);
    }
    // An operand from the next token, with its uses and SaveOperand.
    bool ReadSaved(SymbolRecord* t, int32_t mode, Operand& o, SymbolRecord*& term) {
        if (!t || !ReadExpression(t, true, o, term)) return false;
        if (mode == kForcedZeroPage && !in::PassesForcedZeroPage(o.result)) return false;
        return AddUses(o) && AddOperandStep(Do::Save, o, mode);
    }
    // After an address: the newline, or "," and the mnemonic's index register.
    bool OptionalIndex(SymbolRecord* term, uint32_t word) {
        if (Is(term, R::Newline)) return AddStep(Do::Emit);
        if (!Is(term, R::Comma)) return false;
        return MnemonicIndex(word) && EndsHere() && AddStep(Do::Emit);
    }
    bool MnemonicIndex(uint32_t word) {
        SymbolRecord* t = Next();
        if (!t || !Is(t, IndexesWithY(word) ? R::RegisterY : R::RegisterX)) return false;
        return AddStep(Do::ExpectModify, kMnemonicIndex, t);
    }
    bool Immediate() {
        SymbolRecord* t = Next();
        Operand o;
        if (!t || !ReadExpression(t, true, o, t) || !Is(t, R::Newline)) return false;
        return AddUses(o) && AddOperandStep(Do::Immediate, o);
    }

    bool ReadInstruction(SymbolRecord* mnemonic) {
        const uint32_t word = static_cast<uint32_t>(mnemonic->value);
        const G group = mnemonic->id == R::STA ? G::Store : GroupOf(word);
        const InstructionEncoder& enc = run_.encoder_;
        if (!AddStep(Do::Select, IG(group), mnemonic)) return false;
        // SelectInstruction emits an implied opcode on the mnemonic's arrival.
        if (group == G::Implied && !enc.Allows(BaseOpcode(word), cpu::Mode::Implied)) return false;
        SymbolRecord* t = Next();
        if (!t) return false;
        Operand o;
        SymbolRecord* term = nullptr;
        switch (group) {
        case G::Implied: return Is(t, R::Newline);
        case G::Relative:
            if (!ReadExpression(t, false, o, term) || !Is(term, R::Newline)) return false;
            return AddUses(o) && AddOperandStep(Do::Branch, o, 2);
        case G::Arithmetic:
            if (Is(t, R::Hash)) return Immediate();
            [[fallthrough]];
        case G::Store:
            if (Is(t, R::OpenParen)) return Indirect(t);
            if (!ReadSaved(t, kAutoZeroPage, o, term)) return false;
            if (Is(term, R::Newline)) return AddStep(Do::Emit);
            if (!Is(term, R::Comma) || !(t = Next())) return false;
            if (Is(t, R::RegisterX)) {
                if (!AddStep(Do::Modify, ModifyArg(R::RegisterX, kToAbsoluteX), t)) return false;
            } else if (Is(t, R::RegisterY)) {
                if (!AddStep(Do::Modify, ModifyArg(R::RegisterY, kToAbsoluteY), t)) return false;
            } else {
                return false;
            }
            return EndsHere() && AddStep(Do::Emit);
        case G::ShiftIncrement:
            if (Is(t, R::RegisterA)) {
                // Accumulator emits the opcode on A's arrival.
                if (!enc.Allows(SecondOpcode(word), cpu::Mode::Accumulator)) return false;
                return AddStep(Do::Accumulator, 0, t) && EndsHere();
            }
            return ReadSaved(t, kAutoZeroPage, o, term) && OptionalIndex(term, word);
        case G::LoadIndexBitTest:
            if (Is(t, R::Hash)) return Immediate();
            return ReadSaved(t, kAutoZeroPage, o, term) && OptionalIndex(term, word);
        case G::CompareIndex:
            if (Is(t, R::Hash)) return Immediate();
            [[fallthrough]];
        case G::TestBits:
            return ReadSaved(t, kAutoZeroPage, o, term) && Is(term, R::Newline) && AddStep(Do::Emit);
        case G::BranchOnBit:
        case G::MemoryBit: {
            if (!ReadExpression(t, false, o, term) || !Is(term, R::Comma) || !in::IsBitNumber(o.result)) return false;
            const uint8_t opcode = static_cast<uint8_t>(BaseOpcode(word) | (o.result.value << 4));
            if (!AddUses(o) || !AddOperandStep(Do::BitNumber, o)) return false;
            Operand zp;
            if (!(t = Next()) || !ReadExpression(t, true, zp, term) || !in::PassesForcedZeroPage(zp.result)) return false;
            if (group == G::MemoryBit) {
                return Is(term, R::Newline) && AddUses(zp) && AddOperandStep(Do::ZeroPage, zp);
            }
            // ZeroPageAddress emits the opcode on the second comma's arrival.
            if (!Is(term, R::Comma) || !enc.Allows(opcode, cpu::Mode::ZeroPageRelative)) return false;
            if (!AddUses(zp) || !AddOperandStep(Do::ZeroPage, zp)) return false;
            Operand target;
            if (!(t = Next()) || !ReadExpression(t, false, target, term) || !Is(term, R::Newline)) return false;
            return AddUses(target) && AddOperandStep(Do::Branch, target, 3);
        }
        case G::StoreIndex:
            if (!ReadSaved(t, kAutoZeroPage, o, term)) return false;
            if (Is(term, R::Newline)) return AddStep(Do::Emit);
            if (!Is(term, R::Comma)) return false;
            // RequireZeroPage looks at the address when the register arrives.
            return in::PassesForcedZeroPage(o.result) && AddStep(Do::RequireZeroPage) && MnemonicIndex(word) &&
                   EndsHere() && AddStep(Do::Emit);
        case G::Jump:
            if (Is(t, R::OpenParen)) {
                if (!AddStep(Do::Modify, ModifyArg(R::OpenParen, kToJumpIndirect), t)) return false;
                if (!ReadSaved(Next(), kAbsoluteOnly, o, term)) return false;
                if (Is(term, R::CloseParen)) return EndsHere() && AddStep(Do::Emit);
                if (!Is(term, R::Comma) || !AddStep(Do::Modify, ModifyArg(R::Comma, kToJumpIndirectX), term))
                    return false;
                return (t = Next()) && Is(t, R::RegisterX) && (t = Next()) && Is(t, R::CloseParen) && EndsHere() &&
                       AddStep(Do::Emit);
            }
            [[fallthrough]];
        case G::JumpSubroutine:
            return ReadSaved(t, kAbsoluteOnly, o, term) && Is(term, R::Newline) && AddStep(Do::Emit);
        case G::StoreZero:
            if (!ReadSaved(t, kAutoZeroPage, o, term)) return false;
            if (Is(term, R::Newline)) return AddStep(Do::Emit);
            if (!Is(term, R::Comma) || !(t = Next()) || !Is(t, R::RegisterX)) return false;
            return AddStep(Do::ExpectModify, ModifyArg(R::RegisterX, kToStzAbsoluteX), t) && EndsHere() &&
                   AddStep(Do::Emit);
        case G::Count: break;
        }
        return false;
    }

    // (zp), (zp),Y and (zp,X) of group 3 and STA, from "(".
    bool Indirect(SymbolRecord* paren) {
        if (!AddStep(Do::Modify, ModifyArg(R::OpenParen, kToIndirectX), paren)) return false;
        Operand o;
        SymbolRecord* term = nullptr;
        if (!ReadSaved(Next(), kForcedZeroPage, o, term)) return false;
        SymbolRecord* t = nullptr;
        if (Is(term, R::CloseParen)) {
            if (!AddStep(Do::Modify, ModifyArg(R::CloseParen, kToIndirect), term) || !(t = Next())) return false;
            if (Is(t, R::Newline)) return AddStep(Do::Emit);
            if (!Is(t, R::Comma) || !(t = Next()) || !Is(t, R::RegisterY)) return false;
            return AddStep(Do::ExpectModify, ModifyArg(R::RegisterY, kToIndirectY), t) && EndsHere() &&
                   AddStep(Do::Emit);
        }
        if (!Is(term, R::Comma)) return false;
        return (t = Next()) && Is(t, R::RegisterX) && (t = Next()) && Is(t, R::CloseParen) && EndsHere() &&
               AddStep(Do::Emit);
    }

    // ---- carrying out

    void Commit() {
        Recognizer& eng = s_.engine;
        eng.StoreEntry(0, entries_[0]);
        eng.Entry(kOperandSlot);
        for (size_t i = 0; i < steps_count_; ++i) Carry(steps_[i]);
        // EndStatement warns of a name alone on its line by the index of the newline.
        eng.token_index = count_ >= 3 ? 2 : count_ - 1;
        EndStatement(s_);
    }

    void Carry(const Step& step) {
        Recognizer& eng = s_.engine;
        eng.token_index = kOperandSlot;
        eng.stack[kOperandSlot] = step.operand;
        if (step.token) eng.current_token = step.token;
        switch (step.what) {
        case Do::Select: in::SelectInstruction(s_, step.argument); break;
        case Do::Modify: in::ModifyOnToken(s_, step.argument); break;
        case Do::ExpectModify: in::ExpectModify(s_, step.argument); break;
        case Do::Save: in::SaveOperand(s_, step.argument); break;
        case Do::Emit: in::EmitInstruction(s_, 0); break;
        case Do::Immediate: in::EmitImmediate(s_, 0); break;
        case Do::Accumulator: in::Accumulator(s_, 0); break;
        case Do::Branch:
            if (in::BranchTarget(s_, step.argument) == Outcome::Decline)
                ReportDescriptorError(run_, step.argument == 2 ? Descriptor::BranchRange2 : Descriptor::BranchRange1);
            break;
        case Do::BitNumber: in::BitNumber(s_, 0); break;
        case Do::ZeroPage: in::ZeroPageAddress(s_, 0); break;
        case Do::RequireZeroPage: in::RequireZeroPage(s_, 0); break;
        case Do::DataByte: di::EmitDataByte(s_, 0); break;
        case Do::DataWord: di::EmitDataWord(s_, 0); break;
        case Do::SetValue: di::SetSymbolValue(s_, step.argument); break;
        case Do::Origin: di::SetOrigin(s_, 0); break;
        case Do::Uses: {
            const SymbolRecord* location = run_.location_;
            for (size_t k = step.first_use; k < size_t{step.first_use} + step.uses; ++k)
                RecordXref(run_, uses_[k], static_cast<uint32_t>(location->value), location->flags, false);
            break;
        }
        }
    }

    // ---- handing over: the walk gets every token read, as it would have
    // read them, and the tokens its routines set aside in between.
    bool HandOver() {
        Lexer& lexer = run_.lexer_;
        for (size_t k = 0; k < count_; ++k) {
            SymbolRecord* t = tokens_[k];
            if (t == number_) {
                number_->value = entries_[k].value;
                number_->flags = entries_[k].flags;
            }
            lexer.SetPrevious(t);
            Recognize(s_, t);
            while (lexer.HasPushBack()) Recognize(s_, lexer.NextToken(in_));
        }
        return !ended_;
    }

    Statement& s_;
    const LexerInput& in_;
    Assembler& run_;
    SymbolRecord* const number_;
    const bool pass_two_;
    bool labelled_ = false;
    bool ended_ = false;
    size_t count_ = 0;
    SymbolRecord* tokens_[kMostTokens];
    StackEntry entries_[kMostTokens];
    size_t steps_count_ = 0;
    Step steps_[kMostSteps];
    size_t uses_count_ = 0;
    SymbolRecord* uses_[kMostTokens];
};

namespace {

// The walk's rows the direct path stands for, at a statement's start: a
// user name is the label; every word the path takes goes, from the start,
// after a label and after its ":", to the row that takes it, past the rows
// that decline it under the path's conditions (no definition open, the line
// assembled: StoreBodyLine and SkipFalseLine; a reserved word: MatchName; the
// mark of another word's uses, off at a statement's start: MatchAndMarkUse);
// each mnemonic selects its group's operand grammar.
bool RowsHold() {
    const auto net = SyntaxNetwork();
    const auto nexts = NextNodes();
    auto lands = [&](State from, R id, unsigned token_class) -> const SyntaxNode& {
        uint16_t n = nexts[FirstNode(from)][token_class];
        for (;;) {
            const SyntaxNode& row = net[n];
            const bool other_mark = row.routine == st::MatchAndMarkUse && row.argument != 0 &&
                                    row.argument != static_cast<int32_t>(id);  // declines, the mark stays off
            if (!other_mark && row.routine != ma::StoreBodyLine && row.routine != co::SkipFalseLine &&
                row.routine != st::MatchName)
                return row;
            n = nexts[n + 1u][token_class];
        }
    };
    auto is = [](const SyntaxNode& n, Routine r, int32_t argument, State successor) {
        return n.routine == r && n.argument == argument && n.successor == successor;
    };
    auto plain = [](R id) { return TokenClass(id, 0, false); };
    bool holds = is(net[nexts[FirstNode(State::Start)][plain(R::None)]], st::MatchName, 0, State::AfterLabel) &&
                 is(net[nexts[FirstNode(State::AfterLabel)][plain(R::Colon)]], st::MatchToken,
                    static_cast<int32_t>(R::Colon), State::Body);
    struct Word {
        R id;
        Routine routine;
        State successor;
    };
    const Word words[] = {
        {R::Newline, st::MatchToken, State::Start},  {R::DB, st::MatchAndMarkUse, State::DbItem},
        {R::DW, st::MatchAndMarkUse, State::DwItem}, {R::EQU, st::MatchToken, State::EquOperand},
        {R::Set, st::MatchToken, State::SetOperand}, {R::ORG, st::MatchToken, State::OrgOperand},
    };
    struct Group {
        G group;
        State successor;
    };
    const Group groups[] = {
        {G::Store, State::StaOperand},          {G::Implied, State::LineEnd},
        {G::Relative, State::BranchOperand},    {G::Arithmetic, State::G3Operand},
        {G::ShiftIncrement, State::G4Operand},  {G::LoadIndexBitTest, State::G5Operand},
        {G::CompareIndex, State::G6Operand},    {G::TestBits, State::G7Operand},
        {G::BranchOnBit, State::G8Operand},     {G::MemoryBit, State::G9Operand},
        {G::StoreIndex, State::G10Operand},     {G::Jump, State::JmpOperand},
        {G::JumpSubroutine, State::JsrOperand}, {G::StoreZero, State::StzOperand},
    };
    for (State from : {State::Start, State::AfterLabel, State::Body}) {
        for (const Word& w : words)
            holds = holds && is(lands(from, w.id, plain(w.id)), w.routine, static_cast<int32_t>(w.id), w.successor);
        for (const Group& g : groups) {
            const unsigned c = g.group == G::Store
                                   ? plain(R::STA)
                                   : TokenClass(R::Mnemonic, static_cast<uint32_t>(g.group) << 16, false);
            holds = holds && is(lands(from, g.group == G::Store ? R::STA : R::Mnemonic, c), st::MatchAndMarkUse, 0, State::Instruction) &&
                    is(net[nexts[FirstNode(State::Instruction)][c]], in::SelectInstruction, IG(g.group), g.successor);
        }
    }
    return holds;
}

}  // namespace

// Checked on the first call (the walk's tables are built when the program starts).
bool DirectPathRowsHold() {
    static const bool holds = RowsHold();
    return holds;
}

DirectPath::DirectPath(Statement& s, const LexerInput& in) : reader_(std::make_unique<DirectReader>(s, in)) {}
DirectPath::~DirectPath() = default;

bool DirectPath::Take(SymbolRecord* first) { return reader_->Take(first); }

}  // namespace tvx
