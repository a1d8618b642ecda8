; Errors in the main file and in an INCLUDE file, and a warning, for the
; editor tests.
start:	lda #1
	ldaa #5
	INCLUDE 'lib/inc'
	jmp nowhere
	inxx
	END
