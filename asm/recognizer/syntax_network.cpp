// The syntax network as one constant table. Each row is one alternative of
// a state: the routine, its argument and the state for the next token.
#include "asm/recognizer/syntax_network.h"

#include <array>

#include "asm/error_tables.h"
#include "asm/program_layout.h"
#include "asm/recognizer/routines.h"

namespace tvx {
namespace {

namespace st = statement;
namespace ex = expressions;
namespace in = instructions;
namespace di = directives;
namespace co = conditionals;
namespace ma = macros;
using S = State;
using R = ReservedId;
using D = Descriptor;
using G = InstructionGroup;

// Packs a token identity into the argument column, which is one int32_t for every routine; the
// routine in the same row decides how the number is read. The value must not be 0 for a real
// token, since MatchToken takes 0 (kNull) to mean whatever token comes.
constexpr int32_t T(R id) { return static_cast<int32_t>(id); }
// Packs an error descriptor for an ErrorNode row. Such a row is mostly the last of its state, so
// it is reached when the alternatives above it have declined, and its successor is then SkipRest,
// which eats tokens up to the newline.
constexpr int32_t E(D d) { return static_cast<int32_t>(d); }
// Packs a text buffer for CollectString. The strings are collected by pairs of states: the first
// one names the buffer, as TitleFirstChars does with Title, and the one that repeats for the later
// characters passes None. The pair also keeps an empty string apart, because its closing delimiter
// arrives while the walk is still in the first state.
constexpr int32_t B(TextBuffer b) { return static_cast<int32_t>(b); }
// Packs an instruction group for SelectInstruction. MayAct casts the number back to unsigned and
// compares it with the group of the token class, so the argument has to stay the plain value of
// the enumerator, with no flags added.
constexpr int32_t IG(InstructionGroup g) { return static_cast<int32_t>(g); }
// Means "no argument" for most routines, but for MatchToken it means that every token matches;
// SkipRest uses this to consume the rest of a line. MovesOn also asks for it before it treats a
// Skip row as a mere move.
constexpr int32_t kNull = 0;
// Argument of the one IndexOr row, shared by the operands whose index register depends on the
// mnemonic. Register X is packed in as the token, and the flag is added on top. ExpectModify has
// no entry in kRoutineGuards, so the walk's table does not filter this row by the packed X, and
// the routine is called for a Y as well.
constexpr int32_t kMnemonicIndex = ModifyArg(R::RegisterX, kToIndexed) | kIndexOfMnemonic;

// Rows of a state are tried from the top, so their order is part of the grammar: special rows
// stand before general ones, and the five conditional rows of Body stand before SkipFalseLine, so
// that a nested IF or ENDIF still reaches its own routine. A CallNet row names in its last column
// the net to run, not the next state; the rows below it take the value or report the error. For
// "STA <5" the operand's path is StaOperand, ForcedZeroPage, OptionalIndex and LineEnd.
constexpr SyntaxNode kNetwork[] = {
    // ---- statements
    {S::Start, st::MatchName, kNull, S::AfterLabel},
    {S::Start, ma::MacroNameLabel, kNull, S::AfterLabel},
    {S::Start, st::Skip, kNull, S::Body},

    {S::AfterLabel, st::MatchToken, T(R::Colon), S::Body},
    {S::AfterLabel, st::Skip, kNull, S::Body},

    {S::Body, ma::DefineMacro, kNull, S::LineEnd},                     // 1
    {S::Body, ma::EndMacro, kNull, S::LineEnd},                        // 2
    {S::Body, ma::StoreBodyLine, kNull, S::LineEnd},                   // 3
    {S::Body, st::MatchToken, T(R::Newline), S::Start},                // 4
    {S::Body, co::IfKeyword, T(R::IF), S::IfOperand},                  // 5
    {S::Body, co::IfKeyword, T(R::IFDEF), S::IfdefOperand},            // 6
    {S::Body, co::IfKeyword, T(R::IFNDEF), S::IfndefOperand},          // 7
    {S::Body, co::ElseKeyword, kNull, S::LineEnd},                     // 8
    {S::Body, co::EndifKeyword, kNull, S::LineEnd},                    // 9
    {S::Body, co::SkipFalseLine, kNull, S::LineEnd},                   // 10
    {S::Body, st::MatchToken, T(R::EQU), S::EquOperand},               // 11
    {S::Body, st::MatchToken, T(R::DS), S::DsOperand},                 // 12
    {S::Body, st::MatchAndMarkUse, T(R::DB), S::DbItem},               // 13
    {S::Body, st::MatchAndMarkUse, T(R::DW), S::DwItem},               // 14
    {S::Body, st::MatchToken, T(R::END), S::EndOperand},               // 15
    {S::Body, st::MatchToken, T(R::Set), S::SetOperand},               // 16
    {S::Body, st::MatchToken, T(R::ORG), S::OrgOperand},               // 17
    {S::Body, st::MatchToken, T(R::PAGE), S::PageOperand},             // 18
    {S::Body, st::MatchToken, T(R::RADIX), S::RadixOperand},           // 19
    {S::Body, st::MatchToken, T(R::TITLE), S::TitleFirst},             // 20
    {S::Body, st::MatchToken, T(R::INCLUDE), S::IncludeOperand},       // 21
    {S::Body, st::MatchToken, T(R::PRINTX), S::PrintxFirst},           // 22
    {S::Body, st::MatchToken, T(R::DotALIGN), S::AlignOperand},        // 22a
    {S::Body, st::MatchToken, T(R::DotASSERT), S::AssertOperand},      // 22b
    {S::Body, st::MatchToken, T(R::DotINCBIN), S::IncbinOperand},      // 22c
    {S::Body, di::SelectCpu, kNull, S::LineEnd},                       // 22d
    {S::Body, di::ListingSwitch, kNull, S::LineEnd},                   // 23
    {S::Body, ma::CallMacro, kNull, S::LineEnd},                       // 24
    {S::Body, ma::CallRepeat, kNull, S::RepeatCountOperand},           // 25
    {S::Body, ma::DeclareLocal, kNull, S::LineEnd},                    // 26
    {S::Body, ma::ExitMacro, kNull, S::LineEnd},                       // 27
    {S::Body, di::SelectSegment, static_cast<int32_t>(Segment::ASEG), S::LineEnd},  // 28
    {S::Body, di::SelectSegment, static_cast<int32_t>(Segment::CSEG), S::LineEnd},  // 29
    {S::Body, di::SelectSegment, static_cast<int32_t>(Segment::DSEG), S::LineEnd},  // 30
    {S::Body, st::MatchToken, T(R::EXTRN), S::ExtrnName},              // 31
    {S::Body, st::MatchToken, T(R::PUBLIC), S::PublicName},            // 32
    {S::Body, st::MatchAndMarkUse, kNull, S::Instruction},             // 33

    {S::LineEnd, st::MatchToken, T(R::Newline), S::Start},
    {S::LineEnd, st::ErrorNode, E(D::ExtraText), S::SkipRest},

    {S::SkipRest, st::MatchToken, T(R::Newline), S::Start},
    {S::SkipRest, st::MatchToken, kNull, S::SkipRest},

    {S::ExtrnName, di::DeclareExternal, kNull, S::ExtrnNext},
    {S::ExtrnName, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::ExtrnNext, st::MatchToken, T(R::Newline), S::Start},
    {S::ExtrnNext, st::ExpectToken, T(R::Comma), S::ExtrnName},

    {S::PublicName, di::DeclarePublic, kNull, S::PublicNext},
    {S::PublicName, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::PublicNext, st::MatchToken, T(R::Newline), S::Start},
    {S::PublicNext, st::ExpectToken, T(R::Comma), S::PublicName},

    {S::DbItem, st::StringDelimiter, kStringOpenString, S::DbString},
    {S::DbItem, st::CallNet, kNull, S::OperandExpressionNet},
    {S::DbItem, di::EmitDataByte, kNull, S::DbNext},
    {S::DbItem, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::DbString, di::EmitDataByte, kNull, S::DbString},
    {S::DbString, st::StringDelimiter, kStringClose, S::DbNext},
    {S::DbNext, st::MatchToken, T(R::Newline), S::Start},
    {S::DbNext, st::ExpectToken, T(R::Comma), S::DbItem},

    {S::DwItem, st::CallNet, kNull, S::OperandExpressionNet},
    {S::DwItem, di::EmitDataWord, kNull, S::DwNext},
    {S::DwItem, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::DwNext, st::MatchToken, T(R::Newline), S::Start},
    {S::DwNext, st::ExpectToken, T(R::Comma), S::DwItem},

    {S::DsOperand, st::CallNet, kNull, S::ExpressionNet},
    {S::DsOperand, di::ReserveSpace, kNull, S::LineEnd},
    {S::DsOperand, st::ErrorNode, E(D::BadOperand), S::SkipRest},

    {S::EquOperand, st::CallNet, kNull, S::ExpressionNet},
    {S::EquOperand, di::SetSymbolValue, 1, S::LineEnd},
    {S::EquOperand, st::ErrorNode, E(D::BadOperand), S::SkipRest},

    {S::SetOperand, st::CallNet, kNull, S::ExpressionNet},
    {S::SetOperand, di::SetSymbolValue, 0, S::LineEnd},
    {S::SetOperand, st::ErrorNode, E(D::BadOperand), S::SkipRest},

    {S::OrgOperand, st::CallNet, kNull, S::ExpressionNet},
    {S::OrgOperand, di::SetOrigin, kNull, S::LineEnd},
    {S::OrgOperand, st::ErrorNode, E(D::BadOperand), S::SkipRest},

    {S::EndOperand, st::CallNet, kNull, S::ExpressionNet},
    {S::EndOperand, di::SetStartAddress, kNull, S::LineEnd},
    {S::EndOperand, st::Skip, kNull, S::LineEnd},

    {S::RadixOperand, st::CallNet, kNull, S::ExpressionNet},
    {S::RadixOperand, di::SetRadix, kNull, S::LineEnd},
    {S::RadixOperand, st::ErrorNode, E(D::OutOfRange), S::SkipRest},

    {S::TitleFirst, st::StringDelimiter, kStringOpen, S::TitleFirstChars},
    {S::TitleFirst, st::MatchToken, T(R::Comma), S::TitleSecond},
    {S::TitleFirst, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::TitleFirstChars, st::CollectString, B(TextBuffer::Title), S::TitleFirstMore},
    {S::TitleFirstChars, st::StringDelimiter, kStringCloseQuietly, S::TitleAfterFirst},
    {S::TitleFirstMore, st::CollectString, B(TextBuffer::None), S::TitleFirstMore},
    {S::TitleFirstMore, st::StringDelimiter, kStringCloseQuietly, S::TitleAfterFirst},
    {S::TitleAfterFirst, st::MatchToken, T(R::Comma), S::TitleSecond},
    {S::TitleAfterFirst, st::MatchToken, T(R::Newline), S::Start},
    {S::TitleAfterFirst, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::TitleSecond, st::StringDelimiter, kStringOpen, S::TitleSecondChars},
    {S::TitleSecond, st::MatchToken, T(R::Comma), S::TitleThird},
    {S::TitleSecond, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::TitleSecondChars, st::CollectString, B(TextBuffer::Subtitle), S::TitleSecondMore},
    {S::TitleSecondChars, st::StringDelimiter, kStringCloseQuietly, S::TitleAfterSecond},
    {S::TitleSecondMore, st::CollectString, B(TextBuffer::None), S::TitleSecondMore},
    {S::TitleSecondMore, st::StringDelimiter, kStringCloseQuietly, S::TitleAfterSecond},
    {S::TitleAfterSecond, st::MatchToken, T(R::Comma), S::TitleThird},
    {S::TitleAfterSecond, st::MatchToken, T(R::Newline), S::Start},
    {S::TitleAfterSecond, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::TitleThird, st::StringDelimiter, kStringOpen, S::TitleThirdChars},
    {S::TitleThird, st::MatchToken, T(R::Newline), S::Start},
    {S::TitleThird, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::TitleThirdChars, st::CollectString, B(TextBuffer::Module), S::TitleThirdMore},
    {S::TitleThirdChars, st::StringDelimiter, kStringCloseQuietly, S::LineEnd},
    {S::TitleThirdMore, st::CollectString, B(TextBuffer::None), S::TitleThirdMore},
    {S::TitleThirdMore, st::StringDelimiter, kStringCloseQuietly, S::LineEnd},

    {S::PageOperand, di::PageBreak, kNull, S::Start},
    {S::PageOperand, st::MatchToken, T(R::Comma), S::PageWidthOperand},
    {S::PageOperand, st::CallNet, kNull, S::ExpressionNet},
    {S::PageOperand, di::SetPageLength, kNull, S::PageAfterLength},
    {S::PageOperand, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::PageAfterLength, st::MatchToken, T(R::Comma), S::PageWidthOperand},
    {S::PageAfterLength, st::MatchToken, T(R::Newline), S::Start},
    {S::PageAfterLength, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::PageWidthOperand, st::CallNet, kNull, S::ExpressionNet},
    {S::PageWidthOperand, di::SetPageWidth, kNull, S::LineEnd},
    {S::PageWidthOperand, st::ErrorNode, E(D::BadOperand), S::SkipRest},

    {S::IfOperand, co::IfNul, kNull, S::LineEnd},
    {S::IfOperand, st::CallNet, kNull, S::ExpressionNet},
    {S::IfOperand, co::IfCondition, kNull, S::LineEnd},
    {S::IfOperand, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::IfdefOperand, co::IfdefCondition, kNull, S::LineEnd},
    {S::IfdefOperand, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::IfndefOperand, co::IfndefCondition, kNull, S::LineEnd},
    {S::IfndefOperand, st::ErrorNode, E(D::BadOperand), S::SkipRest},

    {S::PrintxFirst, st::StringDelimiter, kStringOpenString, S::PrintxString},
    {S::PrintxFirst, st::CallNet, kNull, S::ExpressionNet},
    {S::PrintxFirst, di::PrintValue, 0, S::PrintxNext},
    {S::PrintxFirst, di::PrintChar, T(R::Newline), S::Start},
    {S::PrintxFirst, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::PrintxString, di::PrintChar, T(R::NumberToken), S::PrintxString},
    {S::PrintxString, st::StringDelimiter, kStringClose, S::PrintxNext},
    {S::PrintxNext, st::MatchToken, T(R::Comma), S::PrintxItem},
    {S::PrintxNext, di::PrintChar, T(R::Newline), S::Start},
    {S::PrintxNext, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::PrintxItem, st::StringDelimiter, kStringOpenString, S::PrintxString},
    {S::PrintxItem, st::CallNet, kNull, S::ExpressionNet},
    {S::PrintxItem, di::PrintValue, 1, S::PrintxNext},
    {S::PrintxItem, st::ErrorNode, E(D::BadOperand), S::SkipRest},

    {S::IncludeOperand, st::StringDelimiter, kStringOpen, S::IncludeChars},
    {S::IncludeOperand, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::IncludeChars, st::CollectString, B(TextBuffer::Include), S::IncludeMore},
    {S::IncludeChars, st::StringDelimiter, kStringClose, S::LineEnd},
    {S::IncludeMore, st::CollectString, B(TextBuffer::None), S::IncludeMore},
    {S::IncludeMore, st::StringDelimiter, kStringClose, S::IncludeOpen},
    {S::IncludeOpen, di::OpenInclude, kNull, S::None},
    {S::IncludeOpen, st::Skip, kNull, S::LineEnd},

    // .ALIGN n[,fill]: the gap is reserved at the line's end, or filled
    {S::AlignOperand, st::CallNet, kNull, S::ExpressionNet},
    {S::AlignOperand, di::AlignBoundary, kNull, S::AlignNext},
    {S::AlignOperand, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::AlignNext, di::AlignGap, 0, S::Start},
    {S::AlignNext, st::ExpectToken, T(R::Comma), S::AlignFill},
    {S::AlignFill, st::CallNet, kNull, S::ExpressionNet},
    {S::AlignFill, di::AlignGap, 1, S::LineEnd},
    {S::AlignFill, st::ErrorNode, E(D::BadOperand), S::SkipRest},

    // .ASSERT expression[,'message']: checked at the line's end
    {S::AssertOperand, st::CallNet, kNull, S::ExpressionNet},
    {S::AssertOperand, di::AssertValue, kNull, S::AssertNext},
    {S::AssertOperand, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::AssertNext, di::AssertCheck, kNull, S::Start},
    {S::AssertNext, st::ExpectToken, T(R::Comma), S::AssertMessage},
    {S::AssertMessage, st::StringDelimiter, kStringOpen, S::AssertChars},
    {S::AssertMessage, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::AssertChars, st::CollectString, B(TextBuffer::Message), S::AssertMore},
    {S::AssertChars, st::StringDelimiter, kStringClose, S::AssertEnd},
    {S::AssertMore, st::CollectString, B(TextBuffer::None), S::AssertMore},
    {S::AssertMore, st::StringDelimiter, kStringClose, S::AssertEnd},
    {S::AssertEnd, di::AssertCheck, kNull, S::Start},
    {S::AssertEnd, st::ErrorNode, E(D::ExtraText), S::SkipRest},

    // .INCBIN 'file'[,offset[,length]]: the bytes are read at the line's end
    {S::IncbinOperand, st::StringDelimiter, kStringOpen, S::IncbinChars},
    {S::IncbinOperand, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::IncbinChars, st::CollectString, B(TextBuffer::Include), S::IncbinMore},
    {S::IncbinChars, st::StringDelimiter, kStringClose, S::LineEnd},
    {S::IncbinMore, st::CollectString, B(TextBuffer::None), S::IncbinMore},
    {S::IncbinMore, st::StringDelimiter, kStringClose, S::IncbinNext},
    {S::IncbinNext, di::IncludeBinary, 0, S::Start},
    {S::IncbinNext, st::ExpectToken, T(R::Comma), S::IncbinOffset},
    {S::IncbinOffset, st::CallNet, kNull, S::ExpressionNet},
    {S::IncbinOffset, di::IncbinOffsetValue, kNull, S::IncbinAfterOffset},
    {S::IncbinOffset, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::IncbinAfterOffset, di::IncludeBinary, 1, S::Start},
    {S::IncbinAfterOffset, st::ExpectToken, T(R::Comma), S::IncbinLength},
    {S::IncbinLength, st::CallNet, kNull, S::ExpressionNet},
    {S::IncbinLength, di::IncbinLengthValue, kNull, S::IncbinEnd},
    {S::IncbinLength, st::ErrorNode, E(D::BadOperand), S::SkipRest},
    {S::IncbinEnd, di::IncludeBinary, 2, S::Start},
    {S::IncbinEnd, st::ErrorNode, E(D::ExtraText), S::SkipRest},

    {S::RepeatCountOperand, st::MatchToken, T(R::Newline), S::Start},
    {S::RepeatCountOperand, ma::RepeatCount, kNull, S::LineEnd},
    {S::RepeatCountOperand, st::MatchToken, kNull, S::SkipRest},

    // ---- expressions
    {S::OperandExpressionNet, ex::AllowRelocHighLow, kNull, S::None},
    {S::OperandExpressionNet, st::Skip, kNull, S::ExpressionNet},

    {S::ExpressionNet, st::MatchToken, T(R::HIGH), S::ExprOperand},
    {S::ExpressionNet, st::MatchToken, T(R::LOW), S::ExprOperand},
    {S::ExpressionNet, st::Skip, kNull, S::ExprOperand},

    {S::ExprOperand, ex::ExprOperandRoutine, kNull, S::ExprAfter},
    {S::ExprOperand, ex::ExprUnary, kNull, S::ExprOperand},
    {S::ExprOperand, st::MatchToken, T(R::OpenParen), S::ExprOperand},
    {S::ExprOperand, st::StringDelimiter, kStringOpen, S::ExprString},
    {S::ExprOperand, ex::ExprEnd, kNull, S::None},
    {S::ExprOperand, ex::ExprHighLow, kNull, S::None},
    {S::ExprOperand, st::ReturnNet, kNull, S::None},

    {S::ExprString, ex::ExprOperandRoutine, kNull, S::ExprCloseString},
    {S::ExprString, st::Skip, kNull, S::ExprCloseString},
    {S::ExprCloseString, st::StringDelimiter, kStringClose, S::ExprAfter},

    {S::ExprAfter, ex::ExprBinary, kNull, S::ExprOperand},
    {S::ExprAfter, ex::ExprClose, kNull, S::ExprAfter},
    {S::ExprAfter, ex::ExprEnd, kNull, S::None},
    {S::ExprAfter, ex::ExprHighLow, kNull, S::None},
    {S::ExprAfter, st::ReturnNet, kNull, S::None},

    // ---- instructions: the operation field selects the operand grammar
    {S::Instruction, in::SelectInstruction, IG(G::Store), S::StaOperand},
    {S::Instruction, in::SelectInstruction, IG(G::Implied), S::LineEnd},
    {S::Instruction, in::SelectInstruction, IG(G::Relative), S::BranchOperand},
    {S::Instruction, in::SelectInstruction, IG(G::Arithmetic), S::G3Operand},
    {S::Instruction, in::SelectInstruction, IG(G::ShiftIncrement), S::G4Operand},
    {S::Instruction, in::SelectInstruction, IG(G::LoadIndexBitTest), S::G5Operand},
    {S::Instruction, in::SelectInstruction, IG(G::CompareIndex), S::G6Operand},
    {S::Instruction, in::SelectInstruction, IG(G::TestBits), S::G7Operand},
    {S::Instruction, in::SelectInstruction, IG(G::BranchOnBit), S::G8Operand},
    {S::Instruction, in::SelectInstruction, IG(G::MemoryBit), S::G9Operand},
    {S::Instruction, in::SelectInstruction, IG(G::StoreIndex), S::G10Operand},
    {S::Instruction, in::SelectInstruction, IG(G::Jump), S::JmpOperand},
    {S::Instruction, in::SelectInstruction, IG(G::JumpSubroutine), S::JsrOperand},
    {S::Instruction, in::SelectInstruction, IG(G::StoreZero), S::StzOperand},
    {S::Instruction, st::ErrorNode, E(D::BadMnemonic), S::SkipRest},

    // group 2: relative target
    {S::BranchOperand, st::CallNet, kNull, S::ExpressionNet},
    {S::BranchOperand, in::BranchTarget, 2, S::LineEnd},
    {S::BranchOperand, st::ErrorNode, E(D::BranchRange2), S::SkipRest},

    // STA: group 3 without "#"
    {S::StaOperand, st::MatchToken, T(R::Less), S::ForcedZeroPage},
    {S::StaOperand, st::MatchToken, T(R::Greater), S::G3Absolute},
    {S::StaOperand, in::ModifyOnToken, ModifyArg(R::OpenParen, kToIndirectX), S::G3Indirect},
    {S::StaOperand, st::CallNet, kNull, S::OperandExpressionNet},
    {S::StaOperand, in::SaveOperand, kAutoZeroPage, S::G3AfterAddress},
    {S::StaOperand, st::ErrorNode, E(D::ExpectStoreOperand3), S::SkipRest},

    // group 3: arithmetic and load
    {S::G3Operand, st::MatchToken, T(R::Hash), S::Immediate},
    {S::G3Operand, st::MatchToken, T(R::Less), S::ForcedZeroPage},
    {S::G3Operand, st::MatchToken, T(R::Greater), S::G3Absolute},
    {S::G3Operand, in::ModifyOnToken, ModifyArg(R::OpenParen, kToIndirectX), S::G3Indirect},
    {S::G3Operand, st::CallNet, kNull, S::OperandExpressionNet},
    {S::G3Operand, in::SaveOperand, kAutoZeroPage, S::G3AfterAddress},
    {S::G3Operand, st::ErrorNode, E(D::ExpectAnyOperand3), S::SkipRest},

    {S::Immediate, st::CallNet, kNull, S::OperandExpressionNet},
    {S::Immediate, in::EmitImmediate, kNull, S::LineEnd},
    {S::Immediate, st::ErrorNode, E(D::ExpectByte2), S::SkipRest},

    // "<" address: zero page, optionally indexed by the mnemonic's index register
    {S::ForcedZeroPage, st::CallNet, kNull, S::OperandExpressionNet},
    {S::ForcedZeroPage, in::SaveOperand, kForcedZeroPage, S::OptionalIndex},
    {S::ForcedZeroPage, st::ErrorNode, E(D::ExpectZeroPage2), S::SkipRest},
    {S::OptionalIndex, st::MatchToken, T(R::Comma), S::IndexOr},
    {S::OptionalIndex, in::EmitInstruction, kNull, S::LineEnd},
    {S::IndexOr, in::ExpectModify, kMnemonicIndex, S::EmitThenEnd},
    {S::EmitThenEnd, in::EmitInstruction, kNull, S::LineEnd},

    // ">" address: absolute, optionally indexed by the mnemonic's index register
    {S::AbsoluteIndexed, st::CallNet, kNull, S::OperandExpressionNet},
    {S::AbsoluteIndexed, in::SaveOperand, kAbsoluteOnly, S::OptionalIndex},
    {S::AbsoluteIndexed, st::ErrorNode, E(D::ExpectAbsolute3), S::SkipRest},

    {S::G3Absolute, st::CallNet, kNull, S::OperandExpressionNet},
    {S::G3Absolute, in::SaveOperand, kAbsoluteOnly, S::G3AfterAddress},
    {S::G3Absolute, st::ErrorNode, E(D::ExpectAbsolute3), S::SkipRest},
    {S::G3AfterAddress, st::MatchToken, T(R::Comma), S::G3Index},
    {S::G3AfterAddress, in::EmitInstruction, kNull, S::LineEnd},
    {S::G3Index, in::MatchIndex, ModifyArg(R::RegisterX, kToAbsoluteX), S::EmitThenEnd},
    {S::G3Index, in::MatchIndex, ModifyArg(R::RegisterY, kToAbsoluteY), S::EmitThenEnd},
    {S::G3Index, st::ErrorNode, E(D::ExpectIndex3), S::SkipRest},

    // group 3 indirect: (zp), (zp),Y, (zp,X)
    {S::G3Indirect, st::MatchToken, T(R::Less), S::G3IndirectAddress},
    {S::G3Indirect, st::Skip, kNull, S::G3IndirectAddress},
    {S::G3IndirectAddress, st::CallNet, kNull, S::OperandExpressionNet},
    {S::G3IndirectAddress, in::SaveOperand, kForcedZeroPage, S::G3IndirectAfter},
    {S::G3IndirectAddress, st::ErrorNode, E(D::ExpectZeroPage2), S::SkipRest},
    {S::G3IndirectAfter, in::ModifyOnToken, ModifyArg(R::CloseParen, kToIndirect), S::G3IndirectClosed},
    {S::G3IndirectAfter, st::MatchToken, T(R::Comma), S::G3IndirectX},
    {S::G3IndirectAfter, st::ErrorNode, E(D::ExpectCloseOrComma2), S::SkipRest},
    {S::G3IndirectClosed, st::MatchToken, T(R::Comma), S::G3IndirectY},
    {S::G3IndirectClosed, in::EmitInstruction, kNull, S::LineEnd},
    {S::G3IndirectY, in::ExpectModify, ModifyArg(R::RegisterY, kToIndirectY), S::EmitThenEnd},
    {S::G3IndirectX, st::ExpectToken, T(R::RegisterX), S::CloseThenEmit},
    {S::CloseThenEmit, st::ExpectToken, T(R::CloseParen), S::EmitThenEnd},

    // group 4: shift, increment
    {S::G4Operand, in::Accumulator, kNull, S::LineEnd},
    {S::G4Operand, st::MatchToken, T(R::Less), S::ForcedZeroPage},
    {S::G4Operand, st::MatchToken, T(R::Greater), S::AbsoluteIndexed},
    {S::G4Operand, st::CallNet, kNull, S::OperandExpressionNet},
    {S::G4Operand, in::SaveOperand, kAutoZeroPage, S::OptionalIndex},
    {S::G4Operand, st::ErrorNode, E(D::ExpectShiftOperand3), S::SkipRest},

    // group 5: load index, bit test
    {S::G5Operand, st::MatchToken, T(R::Hash), S::Immediate},
    {S::G5Operand, st::MatchToken, T(R::Less), S::ForcedZeroPage},
    {S::G5Operand, st::MatchToken, T(R::Greater), S::AbsoluteIndexed},
    {S::G5Operand, st::CallNet, kNull, S::OperandExpressionNet},
    {S::G5Operand, in::SaveOperand, kAutoZeroPage, S::OptionalIndex},
    {S::G5Operand, st::ErrorNode, E(D::ExpectImmOrAddress3), S::SkipRest},

    // group 6: compare index
    {S::G6Operand, st::MatchToken, T(R::Hash), S::Immediate},
    {S::G6Operand, st::MatchToken, T(R::Less), S::ForcedZeroPageOnly},
    {S::G6Operand, st::MatchToken, T(R::Greater), S::AbsoluteOnly},
    {S::G6Operand, st::CallNet, kNull, S::OperandExpressionNet},
    {S::G6Operand, in::SaveOperand, kAutoZeroPage, S::EmitThenEnd},
    {S::G6Operand, st::ErrorNode, E(D::ExpectImmOrAddress3), S::SkipRest},

    // group 7: test and reset/set bits
    {S::G7Operand, st::MatchToken, T(R::Less), S::ForcedZeroPageOnly},
    {S::G7Operand, st::MatchToken, T(R::Greater), S::AbsoluteOnly},
    {S::G7Operand, st::CallNet, kNull, S::OperandExpressionNet},
    {S::G7Operand, in::SaveOperand, kAutoZeroPage, S::EmitThenEnd},
    {S::G7Operand, st::ErrorNode, E(D::ExpectAddress3), S::SkipRest},

    {S::ForcedZeroPageOnly, st::CallNet, kNull, S::OperandExpressionNet},
    {S::ForcedZeroPageOnly, in::SaveOperand, kForcedZeroPage, S::EmitThenEnd},
    {S::ForcedZeroPageOnly, st::ErrorNode, E(D::ExpectZeroPage2), S::SkipRest},
    {S::AbsoluteOnly, st::CallNet, kNull, S::OperandExpressionNet},
    {S::AbsoluteOnly, in::SaveOperand, kAbsoluteOnly, S::EmitThenEnd},
    {S::AbsoluteOnly, st::ErrorNode, E(D::ExpectAbsolute3), S::SkipRest},

    // group 8: bit number, zero page, target
    {S::G8Operand, st::CallNet, kNull, S::ExpressionNet},
    {S::G8Operand, in::BitNumber, kNull, S::G8Comma},
    {S::G8Operand, st::ErrorNode, E(D::ExpectBitNumber3), S::SkipRest},
    {S::G8Comma, st::ExpectToken, T(R::Comma), S::G8ZeroPage},
    {S::G8ZeroPage, st::MatchToken, T(R::Less), S::G8Address},
    {S::G8ZeroPage, st::Skip, kNull, S::G8Address},
    {S::G8Address, st::CallNet, kNull, S::OperandExpressionNet},
    {S::G8Address, in::ZeroPageAddress, kNull, S::G8Comma2},
    {S::G8Address, st::ErrorNode, E(D::ExpectZeroPage3), S::SkipRest},
    {S::G8Comma2, st::ExpectToken, T(R::Comma), S::G8Target},
    {S::G8Target, st::CallNet, kNull, S::ExpressionNet},
    {S::G8Target, in::BranchTarget, 3, S::LineEnd},
    {S::G8Target, st::ErrorNode, E(D::BranchRange1), S::SkipRest},

    // group 9: bit number, zero page
    {S::G9Operand, st::CallNet, kNull, S::ExpressionNet},
    {S::G9Operand, in::BitNumber, kNull, S::G9Comma},
    {S::G9Operand, st::ErrorNode, E(D::ExpectBitNumber2), S::SkipRest},
    {S::G9Comma, st::ExpectToken, T(R::Comma), S::G9ZeroPage},
    {S::G9ZeroPage, st::MatchToken, T(R::Less), S::G9Address},
    {S::G9ZeroPage, st::Skip, kNull, S::G9Address},
    {S::G9Address, st::CallNet, kNull, S::OperandExpressionNet},
    {S::G9Address, in::ZeroPageAddress, kNull, S::LineEnd},
    {S::G9Address, st::ErrorNode, E(D::ExpectZeroPage2), S::SkipRest},

    // group 10: store index
    {S::G10Operand, st::MatchToken, T(R::Less), S::ForcedZeroPage},
    {S::G10Operand, st::MatchToken, T(R::Greater), S::AbsoluteOnly},
    {S::G10Operand, st::CallNet, kNull, S::OperandExpressionNet},
    {S::G10Operand, in::SaveOperand, kAutoZeroPage, S::G10AfterAddress},
    {S::G10Operand, st::ErrorNode, E(D::ExpectAddress3), S::SkipRest},
    {S::G10AfterAddress, st::MatchToken, T(R::Comma), S::G10Index},
    {S::G10AfterAddress, in::EmitInstruction, kNull, S::LineEnd},
    {S::G10Index, in::RequireZeroPage, kNull, S::IndexOr},
    {S::G10Index, st::ErrorNode, E(D::ExpectZeroPage2), S::SkipRest},

    // group 11: JMP
    {S::JmpOperand, in::ModifyOnToken, ModifyArg(R::OpenParen, kToJumpIndirect), S::JmpIndirect},
    {S::JmpOperand, st::MatchToken, T(R::Greater), S::AbsoluteOnly},
    {S::JmpOperand, st::CallNet, kNull, S::OperandExpressionNet},
    {S::JmpOperand, in::SaveOperand, kAbsoluteOnly, S::EmitThenEnd},
    {S::JmpOperand, st::ErrorNode, E(D::ExpectJumpOperand3), S::SkipRest},
    {S::JmpIndirect, st::MatchToken, T(R::Greater), S::JmpIndirectAddress},
    {S::JmpIndirect, st::Skip, kNull, S::JmpIndirectAddress},
    {S::JmpIndirectAddress, st::CallNet, kNull, S::OperandExpressionNet},
    {S::JmpIndirectAddress, in::SaveOperand, kAbsoluteOnly, S::JmpIndirectAfter},
    {S::JmpIndirectAddress, st::ErrorNode, E(D::ExpectAbsolute3), S::SkipRest},
    {S::JmpIndirectAfter, st::MatchToken, T(R::CloseParen), S::EmitThenEnd},
    {S::JmpIndirectAfter, in::ModifyOnToken, ModifyArg(R::Comma, kToJumpIndirectX), S::JmpIndirectX},
    {S::JmpIndirectAfter, st::ErrorNode, E(D::ExpectCloseOrComma3), S::SkipRest},
    {S::JmpIndirectX, st::ExpectToken, T(R::RegisterX), S::CloseThenEmit},

    // group 12: JSR
    {S::JsrOperand, st::MatchToken, T(R::Greater), S::AbsoluteOnly},
    {S::JsrOperand, st::Skip, kNull, S::AbsoluteOnly},

    // group 13: STZ
    {S::StzOperand, st::MatchToken, T(R::Less), S::ForcedZeroPage},
    {S::StzOperand, st::MatchToken, T(R::Greater), S::StzAbsolute},
    {S::StzOperand, st::CallNet, kNull, S::OperandExpressionNet},
    {S::StzOperand, in::SaveOperand, kAutoZeroPage, S::StzAfterAddress},
    {S::StzOperand, st::ErrorNode, E(D::ExpectAddress3), S::SkipRest},
    {S::StzAbsolute, st::CallNet, kNull, S::OperandExpressionNet},
    {S::StzAbsolute, in::SaveOperand, kAbsoluteOnly, S::StzAfterAddress},
    {S::StzAbsolute, st::ErrorNode, E(D::ExpectAbsolute3), S::SkipRest},
    {S::StzAfterAddress, st::MatchToken, T(R::Comma), S::StzIndex},
    {S::StzAfterAddress, in::EmitInstruction, kNull, S::LineEnd},
    {S::StzIndex, in::ExpectModify, ModifyArg(R::RegisterX, kToStzAbsoluteX), S::EmitThenEnd},
};

// Size of the arrays indexed by state. It relies on Count standing last in the enumeration and on
// the states being numbered without gaps; a state added there without rows in the network stops
// the build in ComputeFirstNodes.
constexpr size_t kStates = static_cast<size_t>(State::Count);

// First node of every state, checking that each state is one run of rows.
constexpr std::array<uint16_t, kStates> ComputeFirstNodes() {
    // Walks the table once and notes the row at which each new state begins. Start has rows 0 to 2
    // and AfterLabel rows 3 and 4, so the entries are 0 for Start, 3 for AfterLabel and 5 for
    // Body.
    std::array<uint16_t, kStates> first{};
    // Kept apart from the row numbers because 0 is a valid first row, that of Start, and so cannot
    // also mean "not met yet".
    std::array<bool, kStates> seen{};
    State previous = State::None;
    for (size_t i = 0; i < std::size(kNetwork); ++i) {
        State s = kNetwork[i].state;
        size_t k = static_cast<size_t>(s);
        // A change of state from one row to the next marks the start of a run; the other rows of
        // the run need no work.
        if (s != previous) {
            // A second run of a state already met would be unreachable through its first row, so
            // it is refused. In a constant evaluation a throw is not an exception at run time: the
            // compiler rejects the program when the evaluation gets here.
            if (seen[k]) throw "a state's alternatives must be consecutive";
            seen[k] = true;
            // Row numbers are held in 16 bits here and in the walk's table, which limits the
            // network to 65536 rows. The cast would cut off a larger number silently.
            first[k] = static_cast<uint16_t>(i);
        }
        previous = s;
    }
    // Index 0 is left out, so that state may go without rows; its entry then stays 0 and must not
    // be taken for a real first node. For every other state the absence of rows is an error,
    // because a row leading to it would otherwise continue at row 0, in Start.
    for (size_t k = 1; k < kStates; ++k)
        if (!seen[k]) throw "every state needs alternatives";
    return first;
}

// Being constexpr, this forces ComputeFirstNodes to run in the compiler, which is what turns its
// two throws into build errors. It also makes the array ready before any run-time initialisation,
// and ComputeNext depends on that.
constexpr std::array<uint16_t, kStates> kFirstNode = ComputeFirstNodes();

// ---- the walk's shortcut: which alternatives can take which tokens

// How a routine shows, in its first check, the only tokens it can act on; for
// any other token it declines at once and changes nothing.
enum class Guard : uint8_t {
    // The fallback for a routine without an entry in kRoutineGuards. It costs at most a call that
    // declines, so it is the right choice whenever the first check of a routine looks at more than
    // the token.
    Any,               // may act on every token (or depends on more than the token)
    // Two rows with the same routine can differ here: MatchToken with Colon stops the walk for a
    // colon alone, while MatchToken with kNull stops it for everything.
    ArgumentToken,     // the token of the node's argument (none: every token)
    // For arguments built with ModifyArg, which hold a token together with a change of the
    // addressing mode. The token has to be unpacked with ModifyToken before it is compared.
    ModifiedToken,     // the token packed in the node's argument
    // The list belongs to the routine, not to the row. All three SelectSegment rows therefore stop
    // for any of ASEG, CSEG and DSEG, and the routine itself has to tell by its argument which row
    // applies.
    Listed,            // one of the listed tokens
    // Decided by the macro mark of the token class and not by its identity, so a record that has a
    // reserved identity and is marked as a macro as well still stops at these rows.
    MacroName,         // a record marked as a macro
    // Tokens that are no mnemonic are let through to the routine, apart from the group 0 row, so
    // this guard filters between groups but does not filter out wrong tokens.
    InstructionGroup,  // STA for group 0; else a mnemonic of the group, or a token that is no mnemonic
};

// Serves twice: as an entry of the list below, where it describes a routine, and as an element of
// NodeGuards, where it describes the routine of one row.
struct RoutineGuard {
    Routine routine;
    Guard guard;
    // Entries left out are zero-initialised and count as None. ListingSwitch fills all four
    // places, so a full list has no end mark and readers must go by the size of the array. A
    // routine with five tokens needs a larger array.
    std::array<R, 4> tokens{};  // Listed: the tokens (None ends the list)
};

// Each entry is a promise about a routine's code elsewhere: for other tokens it declines and has
// no effect. A guard that is too narrow makes the walk pass over a row that would have acted, and
// the statement is then parsed differently without an error here; one that is too wide only costs
// a call. So when a listed routine learns a new token, its entry must change with it, and a
// routine that does something before its token check must stay out of the list.
constexpr RoutineGuard kRoutineGuards[] = {
    {st::MatchToken, Guard::ArgumentToken},
    {co::IfKeyword, Guard::ArgumentToken},
    {in::ModifyOnToken, Guard::ModifiedToken},
    {in::MatchIndex, Guard::ModifiedToken},
    {co::ElseKeyword, Guard::Listed, {R::ELSE}},
    {co::EndifKeyword, Guard::Listed, {R::ENDIF}},
    {ma::DefineMacro, Guard::Listed, {R::REPT, R::MACRO}},
    {ma::EndMacro, Guard::Listed, {R::ENDM}},
    {ma::DeclareLocal, Guard::Listed, {R::LOCAL}},
    {ma::ExitMacro, Guard::Listed, {R::EXITM}},
    {co::IfNul, Guard::Listed, {R::NUL}},
    {ex::ExprClose, Guard::Listed, {R::CloseParen}},
    {in::Accumulator, Guard::Listed, {R::RegisterA}},
    {di::ListingSwitch, Guard::Listed, {R::LIST, R::XLIST, R::LMAC, R::XMAC}},
    {di::SelectSegment, Guard::Listed, {R::ASEG, R::CSEG, R::DSEG}},
    {di::SelectCpu, Guard::Listed, {R::DotCPU}},
    {ma::MacroNameLabel, Guard::MacroName},
    {ma::CallMacro, Guard::MacroName},
    {ma::CallRepeat, Guard::MacroName},
    {in::SelectInstruction, Guard::InstructionGroup},
};

// Also the point where the numbering of token classes changes its meaning: below it a class number
// (halved) is an identity, from it on it is a mnemonic's instruction group.
constexpr size_t kIdentities = static_cast<size_t>(R::Count);
// The row count. Besides sizing the tables it bounds the hops in ComputeNext, since a chain of
// moves longer than this must have come back to a row it had already visited.
constexpr size_t kNodes = std::size(kNetwork);

using NodeGuards = std::array<RoutineGuard, kNodes>;

// The guard of every node's routine (Any for a routine not in the list).
NodeGuards ComputeNodeGuards() {
    // Works out the guard once for each row, so that MayAct, which is asked for every row and
    // every token class, does not have to search the list again.
    std::array<RoutineGuard, kNodes> guards{};
    for (size_t i = 0; i < kNodes; ++i) {
        // Starts from Any, so a routine that the list does not mention is called for every token.
        // Forgetting an entry is therefore harmless to the result.
        guards[i] = RoutineGuard{kNetwork[i].routine, Guard::Any};
        // Finds the entry by comparing routine addresses. The loop does not leave at a match, so
        // if a routine were listed twice the later entry would win.
        for (const RoutineGuard& g : kRoutineGuards)
            if (g.routine == kNetwork[i].routine) guards[i] = g;
    }
    return guards;
}

// Whether a node's routine may act on a token of this identity, instruction group and macro mark.
bool MayAct(const NodeGuards& guards, size_t node, R id, unsigned group, bool macro) {
    // The answer may be true for a token that the routine then declines, but it must not be false
    // for one that it would take. The group is looked at for SelectInstruction rows alone, and the
    // macro mark for MacroName rows alone.
    const RoutineGuard& g = guards[node];
    int32_t argument = kNetwork[node].argument;
    switch (g.guard) {
    case Guard::Any: return true;
    // Argument 0 is tested first, because it accepts even a token without an identity. With a real
    // argument such a token is refused, and otherwise the two numbers must be equal: the LineEnd
    // row for Newline stops for Newline, and any other token goes on to the ErrorNode row.
    case Guard::ArgumentToken: return argument == 0 || (id != R::None && T(id) == argument);
    // In G3Index the first row packs X and the second packs Y. For a Y the first row gives false
    // and the second true; for a comma both give false and the walk lands on the ErrorNode row.
    case Guard::ModifiedToken: return id != R::None && id == ModifyToken(argument);
    case Guard::Listed:
        // The None entries that fill a short list are skipped explicitly. Without that test a
        // token whose identity is None would match the padding, and so would pass the guard of
        // every routine with fewer than four tokens.
        for (R listed : g.tokens)
            if (listed != R::None && listed == id) return true;
        return false;
    case Guard::MacroName: return macro;
    case Guard::InstructionGroup:
        // STA has an identity of its own instead of Mnemonic, so the Store row is decided by
        // identity and the group passed in does not matter.
        if (argument == IG(G::Store)) return id == R::STA;
        // Keeps STA out of the other groups' rows. The last test would let it through, since its
        // identity differs from Mnemonic.
        if (id == R::STA) return false;
        // A mnemonic of the Relative group gives false for the Implied row and true for the
        // Relative row, so the walk goes directly to the right one. Any other token, such as a
        // name, gives true at once and is left to the routine.
        return id != R::Mnemonic || group == static_cast<unsigned>(argument);
    }
    // Not reached for the guards above. True is the value that cannot hide a row, so a new guard
    // without a case of its own here would cost speed but not change the parse.
    return true;
}

// Whether a node's routine only moves on to its successor's state with the same token.
bool MovesOn(size_t node) { return kNetwork[node].routine == st::Skip && kNetwork[node].argument == kNull; }

// The walk's next node for every node and token class.
using NextTable = std::array<NextRow, kNodes>;
// Fills, for each row and token class, the row whose routine has to be called when the walk stands
// at that row. It runs while the program's globals are being initialised, so initialisers in other
// source files must not count on NextNodes being ready. The network, the first nodes and the
// routine guards that it reads are constants and are ready by then.
NextTable ComputeNext() {
    const NodeGuards guards = ComputeNodeGuards();
    NextTable next{};
    // A class is twice a number plus the macro mark, so class 7 is identity 3 marked as a macro.
    // Whatever looks up a column of this table must number the tokens in the same way, or it will
    // read the row of another token.
    for (size_t c = 0; c < kTokenClasses; ++c) {
        bool macro = c % 2 != 0;
        size_t k = c / 2;
        // Past the identities the classes stand for Mnemonic once per instruction group: with k
        // equal to kIdentities + 2 the token is a mnemonic of group 2.
        R id = k < kIdentities ? static_cast<R>(k) : R::Mnemonic;
        // The 0 for a plain identity is a filler; MayAct compares the group only when the identity
        // is Mnemonic.
        unsigned group = k < kIdentities ? 0 : static_cast<unsigned>(k - kIdentities);
        // Goes from the last row to the first, because each entry may copy the one below it, which
        // must be filled by then. The decrement inside the test lets the unsigned index reach 0
        // without wrapping round.
        for (size_t i = kNodes; i-- > 0;) {
            // The first condition keeps the copy from reading past the table. State borders are
            // not checked, so the last row of each state must be able to act on every token,
            // through an unguarded routine or MatchToken with kNull. All states end that way now;
            // one ending in a guarded row would let the walk slide into the rows of the next
            // state.
            bool stop = i + 1 == kNodes || MayAct(guards, i, id, group, macro);
            // For an unmarked Newline, rows 5 and 6 (DefineMacro and EndMacro) cannot act and row
            // 7 (StoreBodyLine) can, so the entries of rows 5, 6 and 7 are all 7. From row 9 on,
            // the keyword rows are passed over and the entry is 14, SkipFalseLine.
            next[i][c] = stop ? static_cast<uint16_t>(i) : next[i + 1][c];
        }
        // The moves to another state are followed (a bounded number of times:
        // a cycle of them would stop at a node that is then called).
        for (size_t i = 0; i < kNodes; ++i) {
            // This has to be a second pass: a move can lead to a state further up or down the
            // table, whose entries must already be filled.
            uint16_t j = next[i][c];
            // At AfterLabel an unmarked Newline fails the colon row 3 and lands on row 4, a Skip
            // to Body; the entry of Body's first row, 5, is 7, so the result is 7. The macro and
            // conditional routines of Body are thus reached without a call of Skip, which is why a
            // Skip row with kNull must have no effect beyond the move.
            for (size_t hops = 0; hops < kNodes && MovesOn(j); ++hops)
                j = next[kFirstNode[static_cast<size_t>(kNetwork[j].successor)]][c];
            // Writing in place is sound. A later row that reads this entry finds the end of the
            // chain instead of its first step, which shortens its own way but leads to the same
            // row.
            next[i][c] = j;
        }
    }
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
