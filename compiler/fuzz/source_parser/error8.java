// javac: rejects
class A { void f() { (x = 1); } }

