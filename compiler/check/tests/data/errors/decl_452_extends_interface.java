interface I {}
class A extends I {} // error 452
