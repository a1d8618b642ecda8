; A C64 program at $0801: the BASIC line 10 SYS 2061, then the code at $080D.
	CSEG
	DW	next, 10
	DB	9Eh, '2061', 0
next:	DW	0
start:	inc	0D020h
	jmp	start
	END
