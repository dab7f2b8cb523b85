// A member class naming itself among its interfaces, its outer class declared twice.
class A { class B extends A implements B { } } // error 453, error 362
class A { class B { } } // error 451
