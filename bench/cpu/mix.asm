; mix.asm - the simulators' benchmark: a mix of loads, stores, arithmetic,
; shifts, indexed and indirect addressing, branches and subroutine calls,
; run ROUNDS times over a 256-byte table; ends through sim65's exit hook with
; a checksum in A (sim65 -c and bench_cpu_run print the same cycles). Uses only the NMOS 6502's instructions, so that it runs
; in every profile.
PVEXIT  EQU     $FFF9
PTR     EQU     $80             ; pointer to TABLE+256
COUNT   EQU     $F0             ; rounds left (3 bytes)
ROUNDS  EQU     $010000         ; 65536 rounds of about 19900 cycles

        ORG     $0200
START:  LDX     #$FF
        TXS
        CLD
        LDX     #0              ; the tables and page zero from 0 (sim65
        TXA                     ; fills memory outside the image with $FF)
CLEAR:  STA     TABLE,X
        STA     TABLE2,X
        STA     $00,X
        INX
        BNE     CLEAR
        LDA     #LOW ROUNDS
        STA     COUNT
        LDA     #HIGH ROUNDS
        STA     COUNT+1
        LDA     #ROUNDS >> 16
        STA     COUNT+2
        LDA     #LOW TABLE2
        STA     PTR
        LDA     #HIGH TABLE2
        STA     PTR+1
ROUND:  LDY     #0
STEP:   LDA     TABLE,Y
        CLC
        ADC     TABLE2,Y
        STA     TABLE,Y
        EOR     (PTR),Y
        ROL     A
        STA     TABLE2,Y
        AND     #$3F
        TAX
        INC     $20,X
        LDA     $20,X
        JSR     MIX
        INY
        BNE     STEP
        LDA     COUNT
        BNE     LOW1
        LDA     COUNT+1
        BNE     MID1
        DEC     COUNT+2
MID1:   DEC     COUNT+1
LOW1:   DEC     COUNT
        LDA     COUNT
        ORA     COUNT+1
        ORA     COUNT+2
        BNE     ROUND
        LDA     TABLE
        EOR     TABLE2
        JSR     PVEXIT

; MIX: folds A into the table at X and returns.
MIX:    PHA
        LSR     A
        BCC     MIX1
        EOR     #$B4
MIX1:   CMP     TABLE,X
        BCS     MIX2
        STA     TABLE,X
MIX2:   PLA
        RTS

        ORG     $1000
TABLE:  DS      256
TABLE2: DS      256
        END
