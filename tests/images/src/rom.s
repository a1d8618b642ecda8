count	= $10
	* = $e000
reset	ldx #$ff
	txs
loop	inc count
	bra loop
irq	rti
	* = $fffa
	.word irq, reset, irq
