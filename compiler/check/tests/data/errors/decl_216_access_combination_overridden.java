class A { protected public void f() { } } // error 216
class B extends A { public void f() { } }
class C extends A { void f() { } }
interface I { void g(); }
class D implements I { public private void g() { } } // error 216
