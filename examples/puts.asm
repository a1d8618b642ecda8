; puts.asm - library module: write a string to standard output (sim65).
        TITLE   'tvkit example library: write a string'
        INCLUDE 'defs'

        PUBLIC  PUTS

        CSEG

; PUTS: write the zero-terminated string at X (high byte) and A (low
; byte), at most 255 characters, to standard output.
; sim65's write hook takes the count in A (low) and X (high), and the
; buffer and the file on the parameter stack at (CSP): buffer low, buffer
; high, file low, file high.  It removes those four bytes itself.
; A, X, Y and SRCP are changed.
PUTS:   STA     SRCP
        STX     SRCP+1
        LDY     #0
PUTS1:  LDA     (SRCP),Y                ; Y = length of the string
        BEQ     PUTS2
        INY
        BNE     PUTS1
PUTS2:  PHY
        LDA     CSP                     ; room for four bytes
        SEC
        SBC     #4
        STA     CSP
        BCS     PUTS3
        DEC     CSP+1
PUTS3:  LDY     #0
        LDA     SRCP
        STA     (CSP),Y
        INY
        LDA     SRCP+1
        STA     (CSP),Y
        INY
        LDA     #STDOUT
        STA     (CSP),Y
        INY
        LDA     #0
        STA     (CSP),Y
        PLA                             ; the count
        LDX     #0
        JSR     PVWRIT
        RTS

        END
