	INCLUDE 'empty.lib'
START:	NOP
	END
