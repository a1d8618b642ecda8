// The syntax network as one constant table. Each row is one alternative of
// a state: the routine, its argument and the state for the next token.
#include "asm/syntax_network.h"

#include <array>

#include "asm/assembler.h"

namespace tvx {
namespace {

using A = Assembler;
using S = State;
using R = ReservedId;
using D = Descriptor;
using G = InstructionGroup;

// Every row has a single int32_t argument, so identities, descriptors, buffers and groups all
// share that slot and only the row's routine or guard knows which kind it holds. MayAct applies
// this same conversion to a token's identity before comparing, so both sides must keep using it.
constexpr int32_t T(R id) { return static_cast<int32_t>(id); }
// Turns the message of an ErrorNode row into its argument. In the operand states such a row stands
// last, so the message appears only after the alternatives above it have declined. The same syntax
// error can carry a different descriptor in each instruction group, as ExpectZeroPage2 and
// ExpectZeroPage3 do.
constexpr int32_t E(D d) { return static_cast<int32_t>(d); }
// Names the text buffer for a CollectString row. A string uses two states: the first row, such as
// TitleFirstChars, names the buffer, and the row that loops on itself, such as TitleFirstMore,
// passes TextBuffer::None, so the buffer is named once per string.
constexpr int32_t B(TextBuffer b) { return static_cast<int32_t>(b); }
// The group number held here is the one MayAct compares with the group decoded from a token class.
// A group renumbered in the enumeration must therefore stay in step with the code that assigns
// classes to mnemonics.
constexpr int32_t IG(InstructionGroup g) { return static_cast<int32_t>(g); }
// For a MatchToken row, zero means any token: the second SkipRest row uses it to swallow the rest
// of a line one token at a time. An identity whose value is zero therefore cannot be matched
// specifically. MovesOn also requires this value before it follows a Skip row.
constexpr int32_t kNull = 0;
// The packed RegisterX does not limit which tokens reach the row that uses this, because
// ExpectModify has no entry in kRoutineGuards. Giving it Guard::ModifiedToken would make the walk
// pass over every token but X before the routine could consult the register that belongs to the
// mnemonic.
constexpr int32_t kMnemonicIndex = ModifyArg(R::RegisterX, kToIndexed) | kIndexOfMnemonic;

// Rows of a state are tried from top to bottom, so their order is part of the grammar: a catch-all
// such as Skip or ErrorNode must stand below the specific rows, or those would never be tried. The
// last row of each state must also be able to take any token, because ComputeNext looks for the
// next candidate by row number and would otherwise run on into the state below. After a CallNet
// row, whose successor is the sub-network to enter, come the rows that use its operand.
constexpr SyntaxNode kNetwork[] = {
    // ---- statements
    {S::Start, &A::MatchName, kNull, S::AfterLabel},
    {S::Start, &A::MacroNameLabel, kNull, S::AfterLabel},
    {S::Start, &A::Skip, kNull, S::Body},

    {S::AfterLabel, &A::MatchToken, T(R::Colon), S::Body},
    {S::AfterLabel, &A::Skip, kNull, S::Body},

    {S::Body, &A::DefineMacro, kNull, S::LineEnd},                     // 1
    {S::Body, &A::EndMacro, kNull, S::LineEnd},                        // 2
    {S::Body, &A::StoreBodyLine, kNull, S::LineEnd},                   // 3
    {S::Body, &A::MatchToken, T(R::Newline), S::Start},                // 4
    {S::Body, &A::IfKeyword, T(R::IF), S::IfOperand},                  // 5
    {S::Body, &A::IfKeyword, T(R::IFDEF), S::IfdefOperand},            // 6
    {S::Body, &A::IfKeyword, T(R::IFNDEF), S::IfndefOperand},          // 7
    {S::Body, &A::ElseKeyword, kNull, S::LineEnd},                     // 8
    {S::Body, &A::EndifKeyword, kNull, S::LineEnd},                    // 9
    {S::Body, &A::SkipFalseLine, kNull, S::LineEnd},                   // 10
    {S::Body, &A::MatchToken, T(R::EQU), S::EquOperand},               // 11
    {S::Body, &A::MatchToken, T(R::DS), S::DsOperand},                 // 12
    {S::Body, &A::MatchAndMarkUse, T(R::DB), S::DbItem},               // 13
    {S::Body, &A::MatchAndMarkUse, T(R::DW), S::DwItem},               // 14
    {S::Body, &A::MatchToken, T(R::END), S::EndOperand},               // 15
    {S::Body, &A::MatchToken, T(R::Set), S::SetOperand},               // 16
    {S::Body, &A::MatchToken, T(R::ORG), S::OrgOperand},               // 17
    {S::Body, &A::MatchToken, T(R::PAGE), S::PageOperand},             // 18
    {S::Body, &A::MatchToken, T(R::RADIX), S::RadixOperand},           // 19
    {S::Body, &A::MatchToken, T(R::TITLE), S::TitleFirst},             // 20
    {S::Body, &A::MatchToken, T(R::INCLUDE), S::IncludeOperand},       // 21
    {S::Body, &A::MatchToken, T(R::PRINTX), S::PrintxFirst},           // 22
    {S::Body, &A::ListingSwitch, kNull, S::LineEnd},                   // 23
    {S::Body, &A::CallMacro, kNull, S::LineEnd},                       // 24
    {S::Body, &A::CallRepeat, kNull, S::RepeatCountOperand},           // 25
    {S::Body, &A::DeclareLocal, kNull, S::LineEnd},                    // 26
    {S::Body, &A::ExitMacro, kNull, S::LineEnd},                       // 27
    {S::Body, &A::SelectSegment, static_cast<int32_t>(Segment::ASEG), S::LineEnd},  // 28
    {S::Body, &A::SelectSegment, static_cast<int32_t>(Segment::CSEG), S::LineEnd},  // 29
    {S::Body, &A::SelectSegment, static_cast<int32_t>(Segment::DSEG), S::LineEnd},  // 30
    {S::Body, &A::MatchToken, T(R::EXTRN), S::ExtrnName},              // 31
    {S::Body, &A::MatchToken, T(R::PUBLIC), S::PublicName},            // 32
    {S::Body, &A::MatchAndMarkUse, kNull, S::Instruction},             // 33

    {S::LineEnd, &A::MatchToken, T(R::Newline), S::Start},
    {S::LineEnd, &A::ErrorNode, E(D::ExtraText), S::SkipRest},

    {S::SkipRest, &A::MatchToken, T(R::Newline), S::Start},
    {S::SkipRest, &A::MatchToken, kNull, S::SkipRest},

    {S::ExtrnName, &A::DeclareExternal, kNull, S::ExtrnNext},
    {S::ExtrnName, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::ExtrnNext, &A::MatchToken, T(R::Newline), S::Start},
    {S::ExtrnNext, &A::ExpectToken, T(R::Comma), S::ExtrnName},

    {S::PublicName, &A::DeclarePublic, kNull, S::PublicNext},
    {S::PublicName, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::PublicNext, &A::MatchToken, T(R::Newline), S::Start},
    {S::PublicNext, &A::ExpectToken, T(R::Comma), S::PublicName},

    {S::DbItem, &A::StringDelimiter, kStringOpenString, S::DbString},
    {S::DbItem, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::DbItem, &A::EmitDataByte, kNull, S::DbNext},
    {S::DbItem, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::DbString, &A::EmitDataByte, kNull, S::DbString},
    {S::DbString, &A::StringDelimiter, kStringClose, S::DbNext},
    {S::DbNext, &A::MatchToken, T(R::Newline), S::Start},
    {S::DbNext, &A::ExpectToken, T(R::Comma), S::DbItem},

    {S::DwItem, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::DwItem, &A::EmitDataWord, kNull, S::DwNext},
    {S::DwItem, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::DwNext, &A::MatchToken, T(R::Newline), S::Start},
    {S::DwNext, &A::ExpectToken, T(R::Comma), S::DwItem},

    {S::DsOperand, &A::CallNet, kNull, S::ExpressionNet},
    {S::DsOperand, &A::ReserveSpace, kNull, S::LineEnd},
    {S::DsOperand, &A::ErrorNode, E(D::BadOperand), S::SkipRest},

    {S::EquOperand, &A::CallNet, kNull, S::ExpressionNet},
    {S::EquOperand, &A::SetSymbolValue, 1, S::LineEnd},
    {S::EquOperand, &A::ErrorNode, E(D::BadOperand), S::SkipRest},

    {S::SetOperand, &A::CallNet, kNull, S::ExpressionNet},
    {S::SetOperand, &A::SetSymbolValue, 0, S::LineEnd},
    {S::SetOperand, &A::ErrorNode, E(D::BadOperand), S::SkipRest},

    {S::OrgOperand, &A::CallNet, kNull, S::ExpressionNet},
    {S::OrgOperand, &A::SetOrigin, kNull, S::LineEnd},
    {S::OrgOperand, &A::ErrorNode, E(D::BadOperand), S::SkipRest},

    {S::EndOperand, &A::CallNet, kNull, S::ExpressionNet},
    {S::EndOperand, &A::SetStartAddress, kNull, S::LineEnd},
    {S::EndOperand, &A::Skip, kNull, S::LineEnd},

    {S::RadixOperand, &A::CallNet, kNull, S::ExpressionNet},
    {S::RadixOperand, &A::SetRadix, kNull, S::LineEnd},
    {S::RadixOperand, &A::ErrorNode, E(D::OutOfRange), S::SkipRest},

    {S::TitleFirst, &A::StringDelimiter, kStringOpen, S::TitleFirstChars},
    {S::TitleFirst, &A::MatchToken, T(R::Comma), S::TitleSecond},
    {S::TitleFirst, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::TitleFirstChars, &A::CollectString, B(TextBuffer::Title), S::TitleFirstMore},
    {S::TitleFirstChars, &A::StringDelimiter, kStringCloseQuietly, S::TitleAfterFirst},
    {S::TitleFirstMore, &A::CollectString, B(TextBuffer::None), S::TitleFirstMore},
    {S::TitleFirstMore, &A::StringDelimiter, kStringCloseQuietly, S::TitleAfterFirst},
    {S::TitleAfterFirst, &A::MatchToken, T(R::Comma), S::TitleSecond},
    {S::TitleAfterFirst, &A::MatchToken, T(R::Newline), S::Start},
    {S::TitleAfterFirst, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::TitleSecond, &A::StringDelimiter, kStringOpen, S::TitleSecondChars},
    {S::TitleSecond, &A::MatchToken, T(R::Comma), S::TitleThird},
    {S::TitleSecond, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::TitleSecondChars, &A::CollectString, B(TextBuffer::Subtitle), S::TitleSecondMore},
    {S::TitleSecondChars, &A::StringDelimiter, kStringCloseQuietly, S::TitleAfterSecond},
    {S::TitleSecondMore, &A::CollectString, B(TextBuffer::None), S::TitleSecondMore},
    {S::TitleSecondMore, &A::StringDelimiter, kStringCloseQuietly, S::TitleAfterSecond},
    {S::TitleAfterSecond, &A::MatchToken, T(R::Comma), S::TitleThird},
    {S::TitleAfterSecond, &A::MatchToken, T(R::Newline), S::Start},
    {S::TitleAfterSecond, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::TitleThird, &A::StringDelimiter, kStringOpen, S::TitleThirdChars},
    {S::TitleThird, &A::MatchToken, T(R::Newline), S::Start},
    {S::TitleThird, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::TitleThirdChars, &A::CollectString, B(TextBuffer::Module), S::TitleThirdMore},
    {S::TitleThirdChars, &A::StringDelimiter, kStringCloseQuietly, S::LineEnd},
    {S::TitleThirdMore, &A::CollectString, B(TextBuffer::None), S::TitleThirdMore},
    {S::TitleThirdMore, &A::StringDelimiter, kStringCloseQuietly, S::LineEnd},

    {S::PageOperand, &A::PageBreak, kNull, S::Start},
    {S::PageOperand, &A::MatchToken, T(R::Comma), S::PageWidthOperand},
    {S::PageOperand, &A::CallNet, kNull, S::ExpressionNet},
    {S::PageOperand, &A::SetPageLength, kNull, S::PageAfterLength},
    {S::PageOperand, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::PageAfterLength, &A::MatchToken, T(R::Comma), S::PageWidthOperand},
    {S::PageAfterLength, &A::MatchToken, T(R::Newline), S::Start},
    {S::PageAfterLength, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::PageWidthOperand, &A::CallNet, kNull, S::ExpressionNet},
    {S::PageWidthOperand, &A::SetPageWidth, kNull, S::LineEnd},
    {S::PageWidthOperand, &A::ErrorNode, E(D::BadOperand), S::SkipRest},

    {S::IfOperand, &A::IfNul, kNull, S::LineEnd},
    {S::IfOperand, &A::CallNet, kNull, S::ExpressionNet},
    {S::IfOperand, &A::IfCondition, kNull, S::LineEnd},
    {S::IfOperand, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::IfdefOperand, &A::IfdefCondition, kNull, S::LineEnd},
    {S::IfdefOperand, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::IfndefOperand, &A::IfndefCondition, kNull, S::LineEnd},
    {S::IfndefOperand, &A::ErrorNode, E(D::BadOperand), S::SkipRest},

    {S::PrintxFirst, &A::StringDelimiter, kStringOpenString, S::PrintxString},
    {S::PrintxFirst, &A::CallNet, kNull, S::ExpressionNet},
    {S::PrintxFirst, &A::PrintValue, 0, S::PrintxNext},
    {S::PrintxFirst, &A::PrintChar, T(R::Newline), S::Start},
    {S::PrintxFirst, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::PrintxString, &A::PrintChar, T(R::NumberToken), S::PrintxString},
    {S::PrintxString, &A::StringDelimiter, kStringClose, S::PrintxNext},
    {S::PrintxNext, &A::MatchToken, T(R::Comma), S::PrintxItem},
    {S::PrintxNext, &A::PrintChar, T(R::Newline), S::Start},
    {S::PrintxNext, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::PrintxItem, &A::StringDelimiter, kStringOpenString, S::PrintxString},
    {S::PrintxItem, &A::CallNet, kNull, S::ExpressionNet},
    {S::PrintxItem, &A::PrintValue, 1, S::PrintxNext},
    {S::PrintxItem, &A::ErrorNode, E(D::BadOperand), S::SkipRest},

    {S::IncludeOperand, &A::StringDelimiter, kStringOpen, S::IncludeChars},
    {S::IncludeOperand, &A::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::IncludeChars, &A::CollectString, B(TextBuffer::Include), S::IncludeMore},
    {S::IncludeChars, &A::StringDelimiter, kStringClose, S::LineEnd},
    {S::IncludeMore, &A::CollectString, B(TextBuffer::None), S::IncludeMore},
    {S::IncludeMore, &A::StringDelimiter, kStringClose, S::IncludeOpen},
    {S::IncludeOpen, &A::OpenInclude, kNull, S::None},
    {S::IncludeOpen, &A::Skip, kNull, S::LineEnd},

    {S::RepeatCountOperand, &A::MatchToken, T(R::Newline), S::Start},
    {S::RepeatCountOperand, &A::RepeatCount, kNull, S::LineEnd},
    {S::RepeatCountOperand, &A::MatchToken, kNull, S::SkipRest},

    // ---- expressions
    {S::OperandExpressionNet, &A::AllowRelocHighLow, kNull, S::None},
    {S::OperandExpressionNet, &A::Skip, kNull, S::ExpressionNet},

    {S::ExpressionNet, &A::MatchToken, T(R::HIGH), S::ExprOperand},
    {S::ExpressionNet, &A::MatchToken, T(R::LOW), S::ExprOperand},
    {S::ExpressionNet, &A::Skip, kNull, S::ExprOperand},

    {S::ExprOperand, &A::ExprOperandRoutine, kNull, S::ExprAfter},
    {S::ExprOperand, &A::ExprUnary, kNull, S::ExprOperand},
    {S::ExprOperand, &A::MatchToken, T(R::OpenParen), S::ExprOperand},
    {S::ExprOperand, &A::StringDelimiter, kStringOpen, S::ExprString},
    {S::ExprOperand, &A::ExprEnd, kNull, S::None},
    {S::ExprOperand, &A::ExprHighLow, kNull, S::None},
    {S::ExprOperand, &A::ReturnNet, kNull, S::None},

    {S::ExprString, &A::ExprOperandRoutine, kNull, S::ExprCloseString},
    {S::ExprString, &A::Skip, kNull, S::ExprCloseString},
    {S::ExprCloseString, &A::StringDelimiter, kStringClose, S::ExprAfter},

    {S::ExprAfter, &A::ExprBinary, kNull, S::ExprOperand},
    {S::ExprAfter, &A::ExprClose, kNull, S::ExprAfter},
    {S::ExprAfter, &A::ExprEnd, kNull, S::None},
    {S::ExprAfter, &A::ExprHighLow, kNull, S::None},
    {S::ExprAfter, &A::ReturnNet, kNull, S::None},

    // ---- instructions: the operation field selects the operand grammar
    {S::Instruction, &A::SelectInstruction, IG(G::Store), S::StaOperand},
    {S::Instruction, &A::SelectInstruction, IG(G::Implied), S::LineEnd},
    {S::Instruction, &A::SelectInstruction, IG(G::Relative), S::BranchOperand},
    {S::Instruction, &A::SelectInstruction, IG(G::Arithmetic), S::G3Operand},
    {S::Instruction, &A::SelectInstruction, IG(G::ShiftIncrement), S::G4Operand},
    {S::Instruction, &A::SelectInstruction, IG(G::LoadIndexBitTest), S::G5Operand},
    {S::Instruction, &A::SelectInstruction, IG(G::CompareIndex), S::G6Operand},
    {S::Instruction, &A::SelectInstruction, IG(G::TestBits), S::G7Operand},
    {S::Instruction, &A::SelectInstruction, IG(G::BranchOnBit), S::G8Operand},
    {S::Instruction, &A::SelectInstruction, IG(G::MemoryBit), S::G9Operand},
    {S::Instruction, &A::SelectInstruction, IG(G::StoreIndex), S::G10Operand},
    {S::Instruction, &A::SelectInstruction, IG(G::Jump), S::JmpOperand},
    {S::Instruction, &A::SelectInstruction, IG(G::JumpSubroutine), S::JsrOperand},
    {S::Instruction, &A::SelectInstruction, IG(G::StoreZero), S::StzOperand},
    {S::Instruction, &A::ErrorNode, E(D::BadMnemonic), S::SkipRest},

    // group 2: relative target
    {S::BranchOperand, &A::CallNet, kNull, S::ExpressionNet},
    {S::BranchOperand, &A::BranchTarget, 2, S::LineEnd},
    {S::BranchOperand, &A::ErrorNode, E(D::BranchRange2), S::SkipRest},

    // STA: group 3 without "#"
    {S::StaOperand, &A::MatchToken, T(R::Less), S::ForcedZeroPage},
    {S::StaOperand, &A::MatchToken, T(R::Greater), S::G3Absolute},
    {S::StaOperand, &A::ModifyOnToken, ModifyArg(R::OpenParen, kToIndirectX), S::G3Indirect},
    {S::StaOperand, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::StaOperand, &A::SaveOperand, kAutoZeroPage, S::G3AfterAddress},
    {S::StaOperand, &A::ErrorNode, E(D::ExpectStoreOperand3), S::SkipRest},

    // group 3: arithmetic and load
    {S::G3Operand, &A::MatchToken, T(R::Hash), S::Immediate},
    {S::G3Operand, &A::MatchToken, T(R::Less), S::ForcedZeroPage},
    {S::G3Operand, &A::MatchToken, T(R::Greater), S::G3Absolute},
    {S::G3Operand, &A::ModifyOnToken, ModifyArg(R::OpenParen, kToIndirectX), S::G3Indirect},
    {S::G3Operand, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::G3Operand, &A::SaveOperand, kAutoZeroPage, S::G3AfterAddress},
    {S::G3Operand, &A::ErrorNode, E(D::ExpectAnyOperand3), S::SkipRest},

    {S::Immediate, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::Immediate, &A::EmitImmediate, kNull, S::LineEnd},
    {S::Immediate, &A::ErrorNode, E(D::ExpectByte2), S::SkipRest},

    // "<" address: zero page, optionally indexed by the mnemonic's index register
    {S::ForcedZeroPage, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::ForcedZeroPage, &A::SaveOperand, kForcedZeroPage, S::OptionalIndex},
    {S::ForcedZeroPage, &A::ErrorNode, E(D::ExpectZeroPage2), S::SkipRest},
    {S::OptionalIndex, &A::MatchToken, T(R::Comma), S::IndexOr},
    {S::OptionalIndex, &A::EmitInstruction, kNull, S::LineEnd},
    {S::IndexOr, &A::ExpectModify, kMnemonicIndex, S::EmitThenEnd},
    {S::EmitThenEnd, &A::EmitInstruction, kNull, S::LineEnd},

    // ">" address: absolute, optionally indexed by the mnemonic's index register
    {S::AbsoluteIndexed, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::AbsoluteIndexed, &A::SaveOperand, kAbsoluteOnly, S::OptionalIndex},
    {S::AbsoluteIndexed, &A::ErrorNode, E(D::ExpectAbsolute3), S::SkipRest},

    {S::G3Absolute, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::G3Absolute, &A::SaveOperand, kAbsoluteOnly, S::G3AfterAddress},
    {S::G3Absolute, &A::ErrorNode, E(D::ExpectAbsolute3), S::SkipRest},
    {S::G3AfterAddress, &A::MatchToken, T(R::Comma), S::G3Index},
    {S::G3AfterAddress, &A::EmitInstruction, kNull, S::LineEnd},
    {S::G3Index, &A::MatchIndex, ModifyArg(R::RegisterX, kToAbsoluteX), S::EmitThenEnd},
    {S::G3Index, &A::MatchIndex, ModifyArg(R::RegisterY, kToAbsoluteY), S::EmitThenEnd},
    {S::G3Index, &A::ErrorNode, E(D::ExpectIndex3), S::SkipRest},

    // group 3 indirect: (zp), (zp),Y, (zp,X)
    {S::G3Indirect, &A::MatchToken, T(R::Less), S::G3IndirectAddress},
    {S::G3Indirect, &A::Skip, kNull, S::G3IndirectAddress},
    {S::G3IndirectAddress, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::G3IndirectAddress, &A::SaveOperand, kForcedZeroPage, S::G3IndirectAfter},
    {S::G3IndirectAddress, &A::ErrorNode, E(D::ExpectZeroPage2), S::SkipRest},
    {S::G3IndirectAfter, &A::ModifyOnToken, ModifyArg(R::CloseParen, kToIndirect), S::G3IndirectClosed},
    {S::G3IndirectAfter, &A::MatchToken, T(R::Comma), S::G3IndirectX},
    {S::G3IndirectAfter, &A::ErrorNode, E(D::ExpectCloseOrComma2), S::SkipRest},
    {S::G3IndirectClosed, &A::MatchToken, T(R::Comma), S::G3IndirectY},
    {S::G3IndirectClosed, &A::EmitInstruction, kNull, S::LineEnd},
    {S::G3IndirectY, &A::ExpectModify, ModifyArg(R::RegisterY, kToIndirectY), S::EmitThenEnd},
    {S::G3IndirectX, &A::ExpectToken, T(R::RegisterX), S::CloseThenEmit},
    {S::CloseThenEmit, &A::ExpectToken, T(R::CloseParen), S::EmitThenEnd},

    // group 4: shift, increment
    {S::G4Operand, &A::Accumulator, kNull, S::LineEnd},
    {S::G4Operand, &A::MatchToken, T(R::Less), S::ForcedZeroPage},
    {S::G4Operand, &A::MatchToken, T(R::Greater), S::AbsoluteIndexed},
    {S::G4Operand, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::G4Operand, &A::SaveOperand, kAutoZeroPage, S::OptionalIndex},
    {S::G4Operand, &A::ErrorNode, E(D::ExpectShiftOperand3), S::SkipRest},

    // group 5: load index, bit test
    {S::G5Operand, &A::MatchToken, T(R::Hash), S::Immediate},
    {S::G5Operand, &A::MatchToken, T(R::Less), S::ForcedZeroPage},
    {S::G5Operand, &A::MatchToken, T(R::Greater), S::AbsoluteIndexed},
    {S::G5Operand, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::G5Operand, &A::SaveOperand, kAutoZeroPage, S::OptionalIndex},
    {S::G5Operand, &A::ErrorNode, E(D::ExpectImmOrAddress3), S::SkipRest},

    // group 6: compare index
    {S::G6Operand, &A::MatchToken, T(R::Hash), S::Immediate},
    {S::G6Operand, &A::MatchToken, T(R::Less), S::ForcedZeroPageOnly},
    {S::G6Operand, &A::MatchToken, T(R::Greater), S::AbsoluteOnly},
    {S::G6Operand, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::G6Operand, &A::SaveOperand, kAutoZeroPage, S::EmitThenEnd},
    {S::G6Operand, &A::ErrorNode, E(D::ExpectImmOrAddress3), S::SkipRest},

    // group 7: test and reset/set bits
    {S::G7Operand, &A::MatchToken, T(R::Less), S::ForcedZeroPageOnly},
    {S::G7Operand, &A::MatchToken, T(R::Greater), S::AbsoluteOnly},
    {S::G7Operand, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::G7Operand, &A::SaveOperand, kAutoZeroPage, S::EmitThenEnd},
    {S::G7Operand, &A::ErrorNode, E(D::ExpectAddress3), S::SkipRest},

    {S::ForcedZeroPageOnly, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::ForcedZeroPageOnly, &A::SaveOperand, kForcedZeroPage, S::EmitThenEnd},
    {S::ForcedZeroPageOnly, &A::ErrorNode, E(D::ExpectZeroPage2), S::SkipRest},
    {S::AbsoluteOnly, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::AbsoluteOnly, &A::SaveOperand, kAbsoluteOnly, S::EmitThenEnd},
    {S::AbsoluteOnly, &A::ErrorNode, E(D::ExpectAbsolute3), S::SkipRest},

    // group 8: bit number, zero page, target
    {S::G8Operand, &A::CallNet, kNull, S::ExpressionNet},
    {S::G8Operand, &A::BitNumber, kNull, S::G8Comma},
    {S::G8Operand, &A::ErrorNode, E(D::ExpectBitNumber3), S::SkipRest},
    {S::G8Comma, &A::ExpectToken, T(R::Comma), S::G8ZeroPage},
    {S::G8ZeroPage, &A::MatchToken, T(R::Less), S::G8Address},
    {S::G8ZeroPage, &A::Skip, kNull, S::G8Address},
    {S::G8Address, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::G8Address, &A::ZeroPageAddress, kNull, S::G8Comma2},
    {S::G8Address, &A::ErrorNode, E(D::ExpectZeroPage3), S::SkipRest},
    {S::G8Comma2, &A::ExpectToken, T(R::Comma), S::G8Target},
    {S::G8Target, &A::CallNet, kNull, S::ExpressionNet},
    {S::G8Target, &A::BranchTarget, 3, S::LineEnd},
    {S::G8Target, &A::ErrorNode, E(D::BranchRange1), S::SkipRest},

    // group 9: bit number, zero page
    {S::G9Operand, &A::CallNet, kNull, S::ExpressionNet},
    {S::G9Operand, &A::BitNumber, kNull, S::G9Comma},
    {S::G9Operand, &A::ErrorNode, E(D::ExpectBitNumber2), S::SkipRest},
    {S::G9Comma, &A::ExpectToken, T(R::Comma), S::G9ZeroPage},
    {S::G9ZeroPage, &A::MatchToken, T(R::Less), S::G9Address},
    {S::G9ZeroPage, &A::Skip, kNull, S::G9Address},
    {S::G9Address, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::G9Address, &A::ZeroPageAddress, kNull, S::LineEnd},
    {S::G9Address, &A::ErrorNode, E(D::ExpectZeroPage2), S::SkipRest},

    // group 10: store index
    {S::G10Operand, &A::MatchToken, T(R::Less), S::ForcedZeroPage},
    {S::G10Operand, &A::MatchToken, T(R::Greater), S::AbsoluteOnly},
    {S::G10Operand, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::G10Operand, &A::SaveOperand, kAutoZeroPage, S::G10AfterAddress},
    {S::G10Operand, &A::ErrorNode, E(D::ExpectAddress3), S::SkipRest},
    {S::G10AfterAddress, &A::MatchToken, T(R::Comma), S::G10Index},
    {S::G10AfterAddress, &A::EmitInstruction, kNull, S::LineEnd},
    {S::G10Index, &A::RequireZeroPage, kNull, S::IndexOr},
    {S::G10Index, &A::ErrorNode, E(D::ExpectZeroPage2), S::SkipRest},

    // group 11: JMP
    {S::JmpOperand, &A::ModifyOnToken, ModifyArg(R::OpenParen, kToJumpIndirect), S::JmpIndirect},
    {S::JmpOperand, &A::MatchToken, T(R::Greater), S::AbsoluteOnly},
    {S::JmpOperand, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::JmpOperand, &A::SaveOperand, kAbsoluteOnly, S::EmitThenEnd},
    {S::JmpOperand, &A::ErrorNode, E(D::ExpectJumpOperand3), S::SkipRest},
    {S::JmpIndirect, &A::MatchToken, T(R::Greater), S::JmpIndirectAddress},
    {S::JmpIndirect, &A::Skip, kNull, S::JmpIndirectAddress},
    {S::JmpIndirectAddress, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::JmpIndirectAddress, &A::SaveOperand, kAbsoluteOnly, S::JmpIndirectAfter},
    {S::JmpIndirectAddress, &A::ErrorNode, E(D::ExpectAbsolute3), S::SkipRest},
    {S::JmpIndirectAfter, &A::MatchToken, T(R::CloseParen), S::EmitThenEnd},
    {S::JmpIndirectAfter, &A::ModifyOnToken, ModifyArg(R::Comma, kToJumpIndirectX), S::JmpIndirectX},
    {S::JmpIndirectAfter, &A::ErrorNode, E(D::ExpectCloseOrComma3), S::SkipRest},
    {S::JmpIndirectX, &A::ExpectToken, T(R::RegisterX), S::CloseThenEmit},

    // group 12: JSR
    {S::JsrOperand, &A::MatchToken, T(R::Greater), S::AbsoluteOnly},
    {S::JsrOperand, &A::Skip, kNull, S::AbsoluteOnly},

    // group 13: STZ
    {S::StzOperand, &A::MatchToken, T(R::Less), S::ForcedZeroPage},
    {S::StzOperand, &A::MatchToken, T(R::Greater), S::StzAbsolute},
    {S::StzOperand, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::StzOperand, &A::SaveOperand, kAutoZeroPage, S::StzAfterAddress},
    {S::StzOperand, &A::ErrorNode, E(D::ExpectAddress3), S::SkipRest},
    {S::StzAbsolute, &A::CallNet, kNull, S::OperandExpressionNet},
    {S::StzAbsolute, &A::SaveOperand, kAbsoluteOnly, S::StzAfterAddress},
    {S::StzAbsolute, &A::ErrorNode, E(D::ExpectAbsolute3), S::SkipRest},
    {S::StzAfterAddress, &A::MatchToken, T(R::Comma), S::StzIndex},
    {S::StzAfterAddress, &A::EmitInstruction, kNull, S::LineEnd},
    {S::StzIndex, &A::ExpectModify, ModifyArg(R::RegisterX, kToStzAbsoluteX), S::EmitThenEnd},
};

// Sizes the arrays indexed by state. Slot 0 is included although no row needs to describe it, so a
// state's number can be used as an index without an offset.
constexpr size_t kStates = static_cast<size_t>(State::Count);

// First node of every state, checking that each state is one run of rows.
constexpr std::array<uint16_t, kStates> ComputeFirstNodes() {
    // Slots of states without rows keep the value 0, which is also the true first row of Start.
    // That is why a separate array of flags is needed: the row number alone cannot tell a state
    // that was found from one that was not.
    std::array<uint16_t, kStates> first{};
    std::array<bool, kStates> seen{};
    // Starting from None makes row 0 count as the beginning of a run, since its state, Start,
    // differs from it.
    State previous = State::None;
    for (size_t i = 0; i < std::size(kNetwork); ++i) {
        State s = kNetwork[i].state;
        size_t k = static_cast<size_t>(s);
        // A change of state between neighbouring rows begins a new run. In this table Start fills
        // rows 0 to 2 and AfterLabel rows 3 and 4, so the values recorded are 0 for Start, 3 for
        // AfterLabel and 5 for Body.
        if (s != previous) {
            // A second run of the same state would be unreachable through its first row, so it is
            // refused. The function is evaluated for a constexpr variable, where reaching a throw
            // is a compile error; a misplaced row stops the build instead of failing during a run.
            if (seen[k]) throw "a state's alternatives must be consecutive";
            seen[k] = true;
            // Row numbers are kept in 16 bits here and in the next-node table, so the network must
            // stay below 65536 rows. The cast would cut off a larger number silently.
            first[k] = static_cast<uint16_t>(i);
        }
        // Updated on every row, not only at a change, so that the next comparison is between
        // direct neighbours.
        previous = s;
    }
    // Counting from 1 exempts slot 0, the state that has no alternatives of its own. A state added
    // to the enumeration without any rows is caught here; otherwise its first node would read as 0
    // and the walk would continue at Start.
    for (size_t k = 1; k < kStates; ++k)
        if (!seen[k]) throw "every state needs alternatives";
    return first;
}

// Declaring the result constexpr is what forces the two checks to run in the compiler. As a plain
// const initialized at start-up, the same throws would end the program instead.
constexpr std::array<uint16_t, kStates> kFirstNode = ComputeFirstNodes();

// ---- the walk's shortcut: which alternatives can take which tokens

// How a routine shows, in its first check, the only tokens it can act on; for
// any other token it declines at once and changes nothing.
enum class Guard : uint8_t {
    // The default for a routine that is not listed. It costs at most a call that declines, whereas
    // a guard that is too narrow makes the walk skip a row that should have acted, with no error
    // at that point. When in doubt about a routine, leave it here.
    Any,               // may act on every token (or depends on more than the token)
    // Suits routines that compare the current token with their argument before anything else. Rows
    // sharing one routine still get different candidates, because the argument is read from the
    // row and not from the guard.
    ArgumentToken,     // the token of the node's argument (none: every token)
    // The argument carries both a token and a modification, so it cannot be compared directly;
    // ModifyToken takes the token out first. Unlike ArgumentToken, zero has no special meaning as
    // a wildcard here.
    ModifiedToken,     // the token packed in the node's argument
    // For routines whose accepted tokens are fixed in their own code and do not appear in the row.
    // The list must grow together with the routine: a token accepted there but missing here would
    // never reach it.
    Listed,            // one of the listed tokens
    // Depends on the macro mark alone and ignores the identity. This is why each token class
    // exists in two forms, one with the mark and one without.
    MacroName,         // a record marked as a macro
    // STA is told apart by its identity and not by its group number. Tokens that are no mnemonic
    // are not filtered out, so the routine itself is called to decide about them.
    InstructionGroup,  // STA for group 0; else a mnemonic of the group, or a token that is no mnemonic
};

// Describes a routine, not a row: one entry covers every row that names the routine.
struct RoutineGuard {
    Routine routine;
    Guard guard;
    // Four is the most a guard can hold, and ListingSwitch uses all of them. Unused places are
    // zero-filled and MayAct passes over None, so a short list needs no explicit end.
    std::array<R, 4> tokens{};  // Listed: the tokens (None ends the list)
};

// An entry is a promise about the routine's body: for a token outside the guard it must decline
// without any side effect, since the walk no longer calls it there. Routines such as
// MatchAndMarkUse, StringDelimiter and ExpectToken have no entry and are called for every token
// that reaches them. SelectSegment lists all three segment words for each of its rows, so with
// CSEG the ASEG row is still called first and must decline by itself.
constexpr RoutineGuard kRoutineGuards[] = {
    {&A::MatchToken, Guard::ArgumentToken},
    {&A::IfKeyword, Guard::ArgumentToken},
    {&A::ModifyOnToken, Guard::ModifiedToken},
    {&A::MatchIndex, Guard::ModifiedToken},
    {&A::ElseKeyword, Guard::Listed, {R::ELSE}},
    {&A::EndifKeyword, Guard::Listed, {R::ENDIF}},
    {&A::DefineMacro, Guard::Listed, {R::REPT, R::MACRO}},
    {&A::EndMacro, Guard::Listed, {R::ENDM}},
    {&A::DeclareLocal, Guard::Listed, {R::LOCAL}},
    {&A::ExitMacro, Guard::Listed, {R::EXITM}},
    {&A::IfNul, Guard::Listed, {R::NUL}},
    {&A::ExprClose, Guard::Listed, {R::CloseParen}},
    {&A::Accumulator, Guard::Listed, {R::RegisterA}},
    {&A::ListingSwitch, Guard::Listed, {R::LIST, R::XLIST, R::LMAC, R::XMAC}},
    {&A::SelectSegment, Guard::Listed, {R::ASEG, R::CSEG, R::DSEG}},
    {&A::MacroNameLabel, Guard::MacroName},
    {&A::CallMacro, Guard::MacroName},
    {&A::CallRepeat, Guard::MacroName},
    {&A::SelectInstruction, Guard::InstructionGroup},
};

// Also the boundary inside a token class number: halves below it are identities, and halves from
// it upwards are mnemonics of group 0, 1, 2 and so on.
constexpr size_t kIdentities = static_cast<size_t>(R::Count);
// Known at compile time because it sizes the guard array and the next-node table. It also serves
// as the limit on hops in ComputeNext.
constexpr size_t kNodes = std::size(kNetwork);

using NodeGuards = std::array<RoutineGuard, kNodes>;

// The guard of every node's routine (Any for a routine not in the list).
NodeGuards ComputeNodeGuards() {
    // Resolving the guards once per row keeps the search through kRoutineGuards out of
    // ComputeNext, which asks about every row again for each token class.
    std::array<RoutineGuard, kNodes> guards{};
    for (size_t i = 0; i < kNodes; ++i) {
        // Set first, so that a row whose routine is not found below keeps the widest guard.
        guards[i] = RoutineGuard{kNetwork[i].routine, Guard::Any};
        // The loop does not stop at a match, so if a routine were listed twice the later entry
        // would win. Each routine is listed once.
        for (const RoutineGuard& g : kRoutineGuards)
            if (g.routine == kNetwork[i].routine) guards[i] = g;
    }
    return guards;
}

// Whether a node's routine may act on a token of this identity, instruction group and macro mark.
bool MayAct(const NodeGuards& guards, size_t node, R id, unsigned group, bool macro) {
    // The answer may be yes for a token the routine then declines, but it must not be no for a
    // token on which the routine would act. Keep to that direction when changing a case.
    const RoutineGuard& g = guards[node];
    int32_t argument = kNetwork[node].argument;
    switch (g.guard) {
    case Guard::Any: return true;
    // A row with argument 0 stays a candidate for all tokens, including those without a reserved
    // identity. Otherwise None is ruled out before the comparison, so a user's name never passes
    // for a specific token: at LineEnd only Newline makes the first row a candidate, and other
    // tokens go to the ErrorNode row.
    case Guard::ArgumentToken: return argument == 0 || (id != R::None && T(id) == argument);
    // For a row with ModifyArg(R::OpenParen, kToIndirectX) only the open parenthesis qualifies,
    // whatever modification is packed beside it.
    case Guard::ModifiedToken: return id != R::None && id == ModifyToken(argument);
    case Guard::Listed:
        // All four places are examined, and None is skipped explicitly so that the padding of a
        // short list does not match a token without an identity.
        for (R listed : g.tokens)
            if (listed != R::None && listed == id) return true;
        return false;
    // A name defined as a macro qualifies whatever its identity and group are.
    case Guard::MacroName: return macro;
    case Guard::InstructionGroup:
        // The Store row is a candidate for STA only; the group passed in is not consulted.
        if (argument == IG(G::Store)) return id == R::STA;
        // This keeps STA out of the remaining groups even though its group number might agree with
        // a row. Together with the line above, STA has two candidates in the Instruction state:
        // the Store row and the final ErrorNode row.
        if (id == R::STA) return false;
        // For a mnemonic of group Relative, the Store and Implied rows are ruled out and the third
        // row is the first candidate. For a token that is no mnemonic the group means nothing, so
        // every row but Store stays a candidate.
        return id != R::Mnemonic || group == static_cast<unsigned>(argument);
    }
    // Each guard returns inside the switch, so this is reached only by a value outside the
    // enumeration, which is then treated like Any.
    return true;
}

// Whether a node's routine only moves on to its successor's state with the same token.
bool MovesOn(size_t node) { return kNetwork[node].routine == &A::Skip && kNetwork[node].argument == kNull; }

// The walk's next node for every node and token class.
using NextTable = std::array<NextRow, kNodes>;
// Works on one token class at a time in two passes. The first finds, for each row, the nearest row
// at or below it that may act; the second follows Skip rows into their successor states. The walk
// can then go from a row and a token class straight to the next routine worth calling.
NextTable ComputeNext() {
    const NodeGuards guards = ComputeNodeGuards();
    NextTable next{};
    // A class number packs the macro mark into its lowest bit and an identity or a mnemonic group
    // into the rest. With N identities, class 2N + 5 has the mark set and half N + 2, which means
    // a mnemonic of group 2. The code that gives tokens their classes must use the same layout.
    for (size_t c = 0; c < kTokenClasses; ++c) {
        bool macro = c % 2 != 0;
        size_t k = c / 2;
        // Halves past the identities all stand for Mnemonic and differ only in group. The plain
        // identity Mnemonic also has a class of its own, which is treated as group 0.
        R id = k < kIdentities ? static_cast<R>(k) : R::Mnemonic;
        unsigned group = k < kIdentities ? 0 : static_cast<unsigned>(k - kIdentities);
        // Runs from the last row to the first so that the entry for row i + 1 is already final for
        // this pass when row i copies it. The decrement inside the condition lets an unsigned
        // index reach 0 without wrapping.
        for (size_t i = kNodes; i-- > 0;) {
            // The last row always stops, guard or not, because there is no row below it to copy
            // from. The test comes first, so the copy on the next line never reads past the table.
            bool stop = i + 1 == kNodes || MayAct(guards, i, id, group, macro);
            next[i][c] = stop ? static_cast<uint16_t>(i) : next[i + 1][c];
        }
        // The moves to another state are followed (a bounded number of times:
        // a cycle of them would stop at a node that is then called).
        for (size_t i = 0; i < kNodes; ++i) {
            // Follows a token across states. Take Newline without the macro mark at AfterLabel,
            // row 3: Colon does not match, so the first pass gives row 4, a Skip to Body. Body
            // begins at row 5, where DefineMacro and EndMacro are ruled out, so the entry becomes
            // 7, the StoreBodyLine row.
            uint16_t j = next[i][c];
            // Only Skip rows are followed, because they neither consume the token nor change
            // anything. Following any other row would leave out a routine that has work to do.
            for (size_t hops = 0; hops < kNodes && MovesOn(j); ++hops)
                j = next[kFirstNode[static_cast<size_t>(kNetwork[j].successor)]][c];
            // Written back in place while later rows are still unresolved. That does no harm: a
            // row read through another Skip holds either its first-pass entry, which the loop
            // keeps following, or its finished one, where the loop stops.
            next[i][c] = j;
        }
    }
    // Each entry is a row at which a routine has to be called, so the walk still needs that
    // routine's answer. If it declines, the search resumes from the row after it with the same
    // class.
    return next;
}

// Built once when the program starts (routine addresses compare only at run
// time under every compiler setting) and constant from then on.
const NextTable kNext = ComputeNext();

}  // namespace

// The network in table order.
std::span<const SyntaxNode> SyntaxNetwork() { return kNetwork; }

// First node of a state.
uint16_t FirstNode(State s) { return kFirstNode[static_cast<size_t>(s)]; }

// First node of every state.
std::span<const uint16_t> FirstNodes() { return kFirstNode; }

// The rows of the walk's shortcut.
std::span<const NextRow> NextNodes() { return kNext; }

}  // namespace tvx
