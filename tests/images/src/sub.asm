	PUBLIC	sub
	CSEG
sub:	rts
	DW	sub
	END
