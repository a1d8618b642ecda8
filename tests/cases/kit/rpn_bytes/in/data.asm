; A buffer in DSEG, an absolute public, and the start address
	PUBLIC	BUF,COUNT
	EXTRN	MSG
COUNT	EQU	80H
	CSEG
BEGIN:	LDA	MSG
	STA	BUF+1
	RTS
	DSEG
	DS	2
BUF:	DS	4
	END	BEGIN
