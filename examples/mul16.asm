; mul16.asm - library module: 16-bit multiply.
        TITLE   'tvkit example library: 16-bit multiply'
        INCLUDE 'defs'

        PUBLIC  MUL16

        CSEG

; MUL16: RES = ARG1 * ARG2, the low 16 bits of the product.
; ARG1 and ARG2 are used up; A is changed; X and Y are kept.
MUL16:  PHX
        STZ     RES
        STZ     RES+1
        LDX     #16
MUL1:   LSR     ARG2+1                  ; next multiplier bit into carry
        ROR     ARG2
        BCC     MUL2
        CLC                             ; bit set: add the multiplicand
        LDA     RES
        ADC     ARG1
        STA     RES
        LDA     RES+1
        ADC     ARG1+1
        STA     RES+1
MUL2:   ASL     ARG1                    ; multiplicand times 2
        ROL     ARG1+1
        DEX
        BNE     MUL1
        PLX
        RTS

        END
