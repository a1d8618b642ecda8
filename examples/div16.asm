; div16.asm - library module: 16-bit unsigned divide.
        TITLE   'tvkit example library: 16-bit divide'
        INCLUDE 'defs'

        PUBLIC  DIV16

        CSEG

; DIV16: RES = ARG1 / ARG2 and REM = ARG1 mod ARG2, both unsigned.
; A divisor of 0 gives the quotient $FFFF and the dividend as remainder.
; A is changed; X, Y, ARG1 and ARG2 are kept.
DIV16:  PHX
        LDA     ARG1                    ; the quotient grows where the
        STA     RES                     ; dividend is shifted out
        LDA     ARG1+1
        STA     RES+1
        STZ     REM
        STZ     REM+1
        LDX     #16
DIV1:   ASL     RES                     ; next dividend bit into the
        ROL     RES+1                   ; remainder
        ROL     REM
        ROL     REM+1
        BCS     DIV2                    ; 17 bits: above any divisor
        LDA     REM                     ; compare remainder and divisor
        CMP     ARG2
        LDA     REM+1
        SBC     ARG2+1
        BCC     DIV3                    ; smaller: the quotient bit stays 0
DIV2:   LDA     REM                     ; carry is set on both ways here
        SBC     ARG2
        STA     REM
        LDA     REM+1
        SBC     ARG2+1
        STA     REM+1
        INC     RES                     ; quotient bit 1
DIV3:   DEX
        BNE     DIV1
        PLX
        RTS

        END
