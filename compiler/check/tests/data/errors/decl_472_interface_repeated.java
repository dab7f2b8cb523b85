interface I {}
class A implements I, I {} // error 472
