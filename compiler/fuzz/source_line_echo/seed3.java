Ccafé
	x
