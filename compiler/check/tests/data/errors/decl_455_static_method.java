class A { static void f() {} }
class B extends A { void f() {} } // error 455
