// The directives' keywords. Each is a reserved word: ReservedId names it by
// its identity, and a row of the syntax network's Body state matches it.
#pragma once

// X(identity, text), in the order the records enter the hash chains.
#define TVX_DIRECTIVE_WORDS(X) \
    X(Set, "=")                \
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
