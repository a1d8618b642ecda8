; Prints a message through a routine that comes from the library
	EXTRN	PUTS
	CSEG
START:	LDX	#0
	JSR	PUTS
	RTS
	END	START
