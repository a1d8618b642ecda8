; mul16_test.asm - a test of the library routine MUL16, run by tvsim.
;
; The test calls MUL16 twice with operands whose products are worked out
; by hand, keeps the results, and ends at DONE, where tvsim stops it
; (--until DONE) and checks the results (--expect):
;
;   1234 * 56  = 69104 = $10DF0: the low 16 bits $0DF0 go to PRODA
;   300  * 200 = 60000 = $EA60:  left in RES
;   X = $5A before the calls, and MUL16 keeps X
;
; test.sh builds and runs it:
;   tvsim mul16_test.hex --labels mul16_test.lbl --until DONE
;         --expect PRODA=$0DF0 --expect RES=$EA60 --expect X=$5A
;         --expect 'cycles<1700'
; Each assertion that fails prints one line with what it expected and what
; it found, and the exit status is 1; 0 when all hold.

        TITLE   'tvkit example: a test of MUL16'
        INCLUDE 'defs'                  ; zero page: ARG1, ARG2, RES

        EXTRN   MUL16
        PUBLIC  TEST

        DSEG
PRODA:  DS      2                       ; the first product

        CSEG
TEST:   LDX     #$FF
        TXS
        LDX     #$5A                    ; MUL16 must keep X
        LDA     #LOW 1234
        STA     ARG1
        LDA     #HIGH 1234
        STA     ARG1+1
        LDA     #56
        STA     ARG2
        STZ     ARG2+1
        JSR     MUL16
        LDA     RES                     ; keep the first product
        STA     PRODA
        LDA     RES+1
        STA     PRODA+1
        LDA     #LOW 300
        STA     ARG1
        LDA     #HIGH 300
        STA     ARG1+1
        LDA     #200
        STA     ARG2
        STZ     ARG2+1
        JSR     MUL16
DONE:   BRA     DONE                    ; tvsim stops here (--until DONE)

        END     TEST
