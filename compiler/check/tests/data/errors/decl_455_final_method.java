class A { final void f() {} }
class B extends A { void f() {} } // error 455
