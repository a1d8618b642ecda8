	* = $0801
	.word next, 10
	.byte $9e
	.text "2061"
	.byte 0
next	.word 0
start	inc $d020
	jmp start
	.align 16, $ea
font	.binary "font.bin", 2, 5
