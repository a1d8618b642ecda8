; main.asm - the tvkit example program, for a 65C02 run by sim65.
;
; The program uses the routines of the library mathlib.rel (the modules
; mul16, div16, hexstr, cksum and puts; the library's module fill is not
; needed and is not linked) through EXTRN:
;
;   1. C = checksum of the table of squares 1, 4, 9, ..., 64    (CKSUM)
;   2. P = C * 3                                                (MUL16)
;   3. Q = P / 100 and R = P mod 100                            (DIV16)
;   4. the four hexadecimal digits of Q                         (HEX4)
;   5. two self-checks: Q * 100 + R must give P again, and the bytes
;      assembled for the bit instructions must have their known checksum
;   6. the exit status: the low byte of the byte sum of the result record
;      (C, P, Q and R as words, then the digits of Q), or FAILED when a
;      self-check went wrong
;   7. one line of text through sim65's write hook, then the exit.
;
; The result, worked out by hand:
;   squares   01 04 09 10 19 24 31 40
;   sum       1+4+9+16+25+36+49+64 = 204 = $CC
;   xor       01^04=05, ^09=0C, ^10=1C, ^19=05, ^24=21, ^31=10, ^40=50
;   C         $50CC (high byte: the xor, low byte: the sum) = 20684
;   P         20684 * 3 = 62052 = $F264
;   Q, R      62052 / 100 = 620 = $026C, remainder 52 = $0034
;   check     620 * 100 + 52 = 62052
;   digits    '0' '2' '6' 'C' = 30 32 36 43
;   record    CC 50 64 F2 6C 02 34 00 30 32 36 43
;   sum       CC+50=11C, +64=180, +F2=272, +6C=2DE, +02=2E0, +34=314,
;             +00=314, +30=344, +32=376, +36=3AC, +43=3EF
;   status    $EF = 239
; and the program prints
;   checksum 50CC product F264 quotient 026C remainder 0034 status EF

        TITLE   'tvkit example: main program'
        INCLUDE 'defs'                  ; zero page, sim65 hooks, options

        EXTRN   MUL16,DIV16,HEX4,HEX2,CKSUM,PUTS
        PUBLIC  START

NSQ     EQU     8                       ; entries of the table of squares
FACTOR  EQU     3
DIVISR  EQU     100
NFIELD  EQU     4                       ; words shown on the result line
FAILED  EQU     $FF                     ; exit status after a failed check
BITSUM  EQU     $D593                   ; checksum of FLAGB to FLAGBE

; ---------------------------------------------------------------------
; Macros.  In a macro body a name between two # is a parameter or a
; LOCAL name, so an immediate operand is written with a backslash (\#).

; SETW zp,value: store a 16-bit value in a zero-page word.
SETW    MACRO   ZP,VAL
        LDA     \#LOW #VAL#
        STA     #ZP#
        LDA     \#HIGH #VAL#
        STA     #ZP#+1
        ENDM

; COPYW from,to: copy a word.
COPYW   MACRO   FROM,TO
        LDA     #FROM#
        STA     #TO#
        LDA     #FROM#+1
        STA     #TO#+1
        ENDM

; PUTC: store A at (PTR) and advance PTR.
PUTC    MACRO
        LOCAL   SAMEPG
        STA     (PTR)
        INC     PTR
        BNE     #SAMEPG#
        INC     PTR+1
#SAMEPG#:
        ENDM

; APPEND text: append the zero-terminated string at text to the line.
APPEND  MACRO   TEXT
        SETW    SRCP,#TEXT#
        JSR     APPSTR
        ENDM

; SQBYTE count: a repeat block; each repetition adds the square of the
; next number to the table.
SQBYTE  REPT
N       =       N+1
        DB      N*N
        ENDM

; ---------------------------------------------------------------------
; Data.

        DSEG

SQUARES:                                ; 1, 4, 9, ..., NSQ*NSQ
N       =       0
        SQBYTE  NSQ

ROUTS:  DW      MUL16,DIV16             ; routine table for CALLT

TBANR:  DB      'tvkit example: library routines on sim65',10,0
TCHK:   DB      'checksum ',0
TPROD:  DB      ' product ',0
TQUOT:  DB      ' quotient ',0
TREM:   DB      ' remainder ',0
TSTAT:  DB      ' status ',0
TNL:    DB      10,0

FNAMES: DW      TCHK,TPROD,TQUOT,TREM   ; the text before each field

RESULT:                                 ; the result record
CSUM:   DW      0                       ; C
PROD:   DW      0                       ; P
QUOT:   DW      0                       ; Q
REMD:   DW      0                       ; R
QTEXT:  DB      '0000'                  ; the digits of Q
NRES    EQU     $-RESULT                ; 12 bytes

STATUS: DB      0                       ; the exit status
LINE:   DS      80                      ; the result line

; ---------------------------------------------------------------------
; Code.

        CSEG

; Flag routines with the bit instructions.  Their bytes (FLAGS = $1E):
;   BCLR    07 1E 77 1E 60
;   BSETOK  87 1E 60
;   BSETER  F7 1E 60
;   BTEST   18 FF 1E 04 0F 1E 01 38 60
; byte sum $593, so low byte $93; xor $D5 (FLAGS occurs six times and
; drops out); checksum BITSUM = $D593.
FLAGB:
BCLR:   RMB     OKBIT,FLAGS
        RMB     ERRBIT,FLAGS
        RTS
BSETOK: SMB     OKBIT,FLAGS
        RTS
BSETER: SMB     ERRBIT,FLAGS
        RTS
BTEST:  CLC                             ; carry set: every check passed
        BBS     ERRBIT,FLAGS,BTEST1     ; a check failed
        BBR     OKBIT,FLAGS,BTEST1      ; the self-check never passed
        SEC
BTEST1: RTS
FLAGBE:

; The same routines with TSB and TRB.
PCLR:   LDA     #OKMASK|ERRMASK
        TRB     FLAGS
        RTS
PSETOK: LDA     #OKMASK
        TSB     FLAGS
        RTS
PSETER: LDA     #ERRMASK
        TSB     FLAGS
        RTS
PTEST:  CLC
        LDA     FLAGS
        BMI     PTEST1                  ; ERRBIT is bit 7
        LSR     A                       ; OKBIT, bit 0, into carry
PTEST1: RTS

        IF      BITOPS
FCLEAR  EQU     BCLR
FSETOK  EQU     BSETOK
FSETER  EQU     BSETER
FTEST   EQU     BTEST
        ELSE
FCLEAR  EQU     PCLR
FSETOK  EQU     PSETOK
FSETER  EQU     PSETER
FTEST   EQU     PTEST
        ENDIF

CALLV:  JMP     (VEC)                   ; call the routine at VEC
CALLT:  JMP     (ROUTS,X)               ; call entry X/2 of ROUTS

; APPSTR: append the zero-terminated string at (SRCP) to the line at
; (PTR).  A and Y are changed.
APPSTR: LDY     #0
APPS1:  LDA     (SRCP),Y
        BEQ     APPS2
        PUTC
        INY
        BNE     APPS1
APPS2:  RTS

START:  LDX     #$FF
        TXS
        CLD
        STZ     CSP                     ; sim65's parameter stack
        LDA     #HIGH PSTACK
        STA     CSP+1
        JSR     FCLEAR
        LDA     #LOW PUTS               ; VEC = the address of PUTS
        STA     VEC
        LDA     #HIGH PUTS
        STA     VEC+1

        IFDEF   VERBOSE
        LDA     #LOW TBANR
        LDX     #HIGH TBANR
        JSR     CALLV
        ENDIF

; 1. C = checksum of the squares.
        SETW    PTR,SQUARES
        LDA     #NSQ
        JSR     CKSUM
        COPYW   RES,CSUM

; 2. P = C * FACTOR.
        COPYW   RES,ARG1
        SETW    ARG2,FACTOR
        JSR     MUL16
        COPYW   RES,PROD

; 3. Q and R: P divided by DIVISR, through entry 1 of the table (DIV16).
        COPYW   RES,ARG1
        SETW    ARG2,DIVISR
        LDX     #2
        JSR     CALLT
        COPYW   RES,QUOT
        COPYW   REM,REMD

; 4. The digits of Q go into the record.
        SETW    PTR,QTEXT
        LDA     QUOT
        LDX     QUOT+1
        JSR     HEX4

; 5. Q * DIVISR + R must give P (MUL16 through entry 0 of the table).
        COPYW   QUOT,ARG1
        SETW    ARG2,DIVISR
        LDX     #0
        JSR     CALLT
        CLC
        LDA     RES
        ADC     REMD
        TAY
        LDA     RES+1
        ADC     REMD+1
        CMP     PROD+1
        BNE     BAD1
        CPY     PROD
        BNE     BAD1
        JSR     FSETOK
        BRA     CHECK2
BAD1:   JSR     FSETER

; The bytes of the bit instructions must have their known checksum.
CHECK2:
        SETW    PTR,FLAGB
        LDA     #FLAGBE-FLAGB
        JSR     CKSUM
        LDA     RES
        CMP     #LOW BITSUM
        BNE     BAD2
        LDA     RES+1
        CMP     #HIGH BITSUM
        BEQ     TOTAL
BAD2:   JSR     FSETER

; 6. The exit status.
TOTAL:
        SETW    PTR,RESULT
        LDA     #NRES
        JSR     CKSUM
        LDA     RES
        STA     STATUS
        JSR     FTEST
        BCS     SHOW
        LDA     #FAILED
        STA     STATUS

; 7. The result line: the text and the value of each field, the status.
SHOW:
        SETW    PTR,LINE
        LDX     #0
FIELD:  LDA     FNAMES,X                ; the text before the field
        STA     SRCP
        LDA     FNAMES+1,X
        STA     SRCP+1
        JSR     APPSTR
        PHX                             ; HEX4 takes the word in X and A
        LDY     RESULT+1,X
        LDA     RESULT,X
        PHY
        PLX
        JSR     HEX4
        PLX
        INX
        INX
        CPX     #NFIELD*2
        BNE     FIELD
        APPEND  TSTAT
        LDA     STATUS
        JSR     HEX2
        APPEND  TNL
        LDA     #0
        STA     (PTR)
        LDA     #LOW LINE
        LDX     #HIGH LINE
        JSR     CALLV
        LDA     STATUS
        JMP     PVEXIT

        END     START
