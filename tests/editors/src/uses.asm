; INCLUDEs a file that only the -i folder holds, for the VS Code task.
	INCLUDE 'defs'
	lda #1
	stz
	END
