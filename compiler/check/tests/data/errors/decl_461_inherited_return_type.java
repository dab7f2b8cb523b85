interface I { int f(); }
abstract class A { public abstract long f(); }
abstract class B extends A implements I {} // error 461
