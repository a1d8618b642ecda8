; A C64 program at $0801 (its BASIC line 10 SYS 2061, the code at $080D), then
; a table aligned to 16 bytes with NOPs and five bytes of a file after it.
	ORG	0801h
	DW	next, 10
	DB	9Eh, '2061', 0
next:	DW	0
start:	inc	0D020h
	jmp	start
	.ALIGN	16, 0EAh
font:	.INCBIN	'font.bin', 2, 5
	.ASSERT	font == 0820h, 'font moved'
	END	start
