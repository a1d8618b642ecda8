; An absolute ROM for $E000-$FFFF: code at the bottom, the vectors at the top.
count	EQU	10h
	ORG	0E000h
reset:	ldx	#0FFh
	txs
loop:	inc	count
	bra	loop
irq:	rti
	ORG	0FFFAh
	DW	irq, reset, irq
	END	reset
