; Writes one character to the output port
	PUBLIC	PUTC
	CSEG
PUTC:	STA	0F001H
	RTS
	END
