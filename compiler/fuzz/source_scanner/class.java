class A { int x = 0x1F; String s = "\u00e9\t"; char c = '\n'; /** @deprecated */ double d = 1.5e-3; }
