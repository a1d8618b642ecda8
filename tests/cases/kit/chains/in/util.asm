; The routine and the table that the main module refers to
	PUBLIC	PUTC,TABLE
	CSEG
PUTC:	STA	TABLE
	RTS
	DSEG
TABLE:	DB	1,2,3,4
	END
