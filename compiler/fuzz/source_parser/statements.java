class A { void f() { int[] a = {1, 2}; x = a[0] + b.c(d)[1] * -e++; if (a instanceof Object) return; } }
