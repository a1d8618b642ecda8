; sum.asm - adds 1 + 2 + ... + 10 in a loop and stops at DONE.
; Run it with: tvsim sum.hex --until DONE --expect A=$37
; 1 + 2 + ... + 10 = 55 = $37, kept in A and in the word TOTAL.

        ORG     $0200
START:  LDA     #0
        LDX     #10
LOOP:   STX     TERM
        CLC
        ADC     TERM
        DEX
        BNE     LOOP
        STA     TOTAL
        STZ     TOTAL+1
DONE:   BRA     DONE            ; a branch to itself ends the run

TERM:   DS      1
TOTAL:  DW      0

        END     START
