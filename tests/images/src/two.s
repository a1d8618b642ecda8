; main.asm and sub.asm as 64tass places them: CSEG of main, CSEG of sub, DSEG.
	* = $1000
start	lda #1
	jsr sub
	jmp start
sub	rts
	.word sub
buf	.byte 1,2,3
	.fill 4
	.byte 9
