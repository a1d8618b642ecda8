// The names of the directives: their keywords, the states of the syntax
// network that read their operands, and the routines of directives.cpp. A new
// directive gets its names here, its rows in syntax_network.cpp and its routine
// in directives.cpp.
#pragma once

// Each keyword is a reserved word, named by its identity in ReservedId; a row
// of the network's Body state matches it.

// X(identity, text), in the order the records enter the hash chains.
#define TVX_DIRECTIVE_WORDS(X) \
    X(Set, "=")                \
    X(DotALIGN, ".ALIGN")      \
    X(DotASSERT, ".ASSERT")    \
    X(DotCPU, ".CPU")          \
    X(DotINCBIN, ".INCBIN")    \
    X(ASEG, "ASEG")            \
    X(CSEG, "CSEG")            \
    X(DB, "DB")                \
    X(DS, "DS")                \
    X(DSEG, "DSEG")            \
    X(DW, "DW")                \
    X(ELSE, "ELSE")            \
    X(END, "END")              \
    X(ENDIF, "ENDIF")          \
    X(ENDM, "ENDM")            \
    X(EQU, "EQU")              \
    X(EXITM, "EXITM")          \
    X(EXTRN, "EXTRN")          \
    X(IF, "IF")                \
    X(IFDEF, "IFDEF")          \
    X(IFNDEF, "IFNDEF")        \
    X(INCLUDE, "INCLUDE")      \
    X(LIST, "LIST")            \
    X(LOCAL, "LOCAL")          \
    X(LMAC, "LMAC")            \
    X(MACRO, "MACRO")          \
    X(ORG, "ORG")              \
    X(PAGE, "PAGE")            \
    X(PRINTX, "PRINTX")        \
    X(PUBLIC, "PUBLIC")        \
    X(RADIX, "RADIX")          \
    X(REPT, "REPT")            \
    X(TITLE, "TITLE")          \
    X(XLIST, "XLIST")          \
    X(XMAC, "XMAC")

// The states of the directives' operands, X(state), in State (syntax_network.h).
#define TVX_DIRECTIVE_STATES(X)                                                          \
    X(ExtrnName) X(ExtrnNext) X(PublicName) X(PublicNext)                                \
    X(DbItem) X(DbString) X(DbNext) X(DwItem) X(DwNext)                                  \
    X(DsOperand) X(EquOperand) X(SetOperand) X(OrgOperand) X(EndOperand) X(RadixOperand) \
    X(TitleFirst) X(TitleFirstChars) X(TitleFirstMore) X(TitleAfterFirst)                \
    X(TitleSecond) X(TitleSecondChars) X(TitleSecondMore) X(TitleAfterSecond)            \
    X(TitleThird) X(TitleThirdChars) X(TitleThirdMore)                                   \
    X(PageOperand) X(PageAfterLength) X(PageWidthOperand)                                \
    X(IfOperand) X(IfdefOperand) X(IfndefOperand)                                        \
    X(PrintxFirst) X(PrintxString) X(PrintxNext) X(PrintxItem)                           \
    X(IncludeOperand) X(IncludeChars) X(IncludeMore) X(IncludeOpen)                      \
    X(RepeatCountOperand)                                                                \
    X(AlignOperand) X(AlignNext) X(AlignFill)                                            \
    X(AssertOperand) X(AssertNext) X(AssertMessage) X(AssertChars) X(AssertMore) X(AssertEnd) \
    X(IncbinOperand) X(IncbinChars) X(IncbinMore) X(IncbinNext) X(IncbinOffset)          \
    X(IncbinAfterOffset) X(IncbinLength) X(IncbinEnd)

// The node routines of directives.cpp, X(routine): each is a function
// Outcome routine(Statement&, int32_t argument) of namespace directives,
// declared from this list in routines.h.
#define TVX_DIRECTIVE_ROUTINES(X)                                                 \
    X(SelectSegment) X(SetOrigin) X(ReserveSpace) X(SetSymbolValue)               \
    X(EmitDataByte) X(EmitDataWord) X(DeclarePublic) X(DeclareExternal)           \
    X(SetStartAddress) X(SetRadix) X(PageBreak) X(SetPageLength) X(SetPageWidth)  \
    X(ListingSwitch) X(PrintValue) X(PrintChar) X(OpenInclude)                    \
    X(AlignBoundary) X(AlignGap) X(AssertValue) X(AssertCheck)                    \
    X(IncbinOffsetValue) X(IncbinLengthValue) X(IncludeBinary) X(SelectCpu)
