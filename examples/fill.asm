; fill.asm - library module: fill a block of memory.
; The example program does not use it, so the linker leaves it in the
; library: only modules that define a symbol the program needs are linked.
        TITLE   'tvkit example library: fill memory'
        INCLUDE 'defs'

        PUBLIC  FILL

        CSEG

; FILL: store A in the X bytes at (PTR) (X = 0: none).
; Y is changed; A, X and PTR are kept.
FILL:   CPX     #0
        BEQ     FILL2
        PHX
        LDY     #0
FILL1:  STA     (PTR),Y
        INY
        DEX
        BNE     FILL1
        PLX
FILL2:  RTS

        END
