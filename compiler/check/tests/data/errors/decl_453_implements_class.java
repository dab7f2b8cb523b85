class B {}
class A implements B {} // error 453
