; macros.asm - prints a line through a memory-mapped output port.
; Run it with: tvsim macros.hex --until DONE --putc $F001

PUTC    EQU     $F001           ; a byte written here is printed

; PRINT text: writes the zero-terminated string at text.
PRINT   MACRO   TEXT
        LOCAL   NEXT,QUIT
        LDX     \#0
#NEXT#: LDA     #TEXT#,X
        BEQ     #QUIT#
        STA     PUTC
        INX
        BRA     #NEXT#
#QUIT#:
        ENDM

; STARS: a repeat block, one star per repetition.
STARS   REPT
        DB      '*'
        ENDM

        ORG     $0200
START:  PRINT   HELLO
        PRINT   BANNER
        LDX     #0
DONE:   BRA     DONE

HELLO:  DB      'Hello from the tvkit playground',10,0
BANNER: STARS   20
        DB      10,0

        END     START
