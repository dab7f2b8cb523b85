class E extends Exception {}
interface I { void f(); }
abstract class B implements I { public void f() throws E {} } // error 463
