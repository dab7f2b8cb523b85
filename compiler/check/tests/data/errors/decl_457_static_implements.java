interface I { void f(); }
abstract class B implements I { public static void f() {} } // error 457
