class A { char c = 'ÿ'; }
