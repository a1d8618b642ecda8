; hexstr.asm - library module: numbers to hexadecimal text.
        TITLE   'tvkit example library: hexadecimal text'
        INCLUDE 'defs'

        PUBLIC  HEX4,HEX2

        CSEG

; HEX4: store the four hexadecimal digits of the word in X (high byte)
; and A (low byte) at (PTR) and advance PTR past them.
; HEX2: the same for the two digits of the byte in A.
; A is changed; X and Y are kept.
HEX4:   PHA
        TXA
        JSR     HEX2                    ; the high byte first
        PLA                             ; then the low byte
HEX2:   PHA
        LSR     A                       ; the high digit first
        LSR     A
        LSR     A
        LSR     A
        JSR     HEX1
        PLA
        AND     #$0F                    ; then the low digit
HEX1:   CMP     #10                     ; one digit, 0 to 15
        BCC     HEX3
        ADC     #'A'-11                 ; carry is set: adds 'A'-10
        BRA     HEX5
HEX3:   ADC     #'0'                    ; carry is clear
HEX5:   STA     (PTR)
        INC     PTR
        BNE     HEX6
        INC     PTR+1
HEX6:   RTS

        END
