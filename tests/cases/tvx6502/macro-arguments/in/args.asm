; What users trip on in macro arguments (docs/assembler.md, Macros): quotes do not
; protect "," or ";", "." starts a substitution, extra arguments are ignored.
VAL     EQU     5
LOADA   MACRO   V
        LDA     #V#
        ENDM
SHOW    MACRO   A,B
        DB      #A#
        DB      #B#
        ENDM
        LOADA   #5
        SHOW    'v1\\.2', 'p.VAL.q'
        SHOW    'a\, b', 'x\;y'
        SHOW    1, 2, 3
        END
