class A { void f() {} }
class B extends A { private void f() {} } // error 458
