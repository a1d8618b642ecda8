; cksum.asm - library module: checksum of a block of bytes.
        TITLE   'tvkit example library: checksum'
        INCLUDE 'defs'

        PUBLIC  CKSUM

        CSEG

; CKSUM: checksum of the A bytes at (PTR) (A = 0: no bytes).
; RES = the byte sum modulo 256, RES+1 = the exclusive or of the bytes.
; A, X and Y are changed; PTR is kept.
CKSUM:  STZ     RES
        STZ     RES+1
        LDY     #0
        TAX
        BEQ     CK2
CK1:    LDA     (PTR),Y
        PHA
        CLC
        ADC     RES
        STA     RES
        PLA
        EOR     RES+1
        STA     RES+1
        INY
        DEX
        BNE     CK1
CK2:    RTS

        END
