String s = "café" #;
