; Two modules linked at $1000: code, then data with a DS gap in the middle.
	EXTRN	sub
	PUBLIC	start
	CSEG
start:	lda	#1
	jsr	sub
	jmp	start
	DSEG
buf:	DB	1,2,3
	DS	4
	DB	9
	END	start
