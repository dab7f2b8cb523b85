abstract class A { abstract void f(int x); }
class B extends A {} // error 454
