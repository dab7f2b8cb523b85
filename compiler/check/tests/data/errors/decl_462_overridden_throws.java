class E extends Exception {}
class A { void f() {} }
class B extends A { void f() throws E {} } // error 462
