; A library module that nothing refers to
	PUBLIC	UNUSED
	EXTRN	PUTC
	CSEG
UNUSED:	JSR	PUTC
	RTS
	END
