abstract class A { abstract int f(); }
abstract class B extends A { abstract long f(); } // error 460
