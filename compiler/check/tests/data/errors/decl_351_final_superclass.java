final class A {}
class B extends A {} // error 351
