	ORG	$300
	DB	1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,22,3
	NOP	; a comment that goes on a comment that goes on a comment that goes on a comment that goes on a comment that goes on a comment that goes on 
	END
