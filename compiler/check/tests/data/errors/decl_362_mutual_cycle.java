class A extends B {} // error 362
class B extends A {}
