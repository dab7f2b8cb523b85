interface I { void f(); }
class B implements I { void f() {} } // error 459
