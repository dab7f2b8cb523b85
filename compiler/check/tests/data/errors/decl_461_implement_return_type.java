interface I { int f(); }
abstract class B implements I { public abstract long f(); } // error 461
