	INCLUDE 'incdir'
	END
