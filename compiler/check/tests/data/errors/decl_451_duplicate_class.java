class A {}
class A {} // error 451
