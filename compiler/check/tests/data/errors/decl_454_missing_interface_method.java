interface I { void f(); }
class B implements I {} // error 454
