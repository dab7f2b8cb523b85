class A extends A {} // error 362
