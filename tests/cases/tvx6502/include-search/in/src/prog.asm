; The INCLUDE search: the working folder, the including file's folder, then -i.
	INCLUDE 'defs'
	INCLUDE 'near'
	INCLUDE 'far'
	END
