class A { a.A() { } }
//        ^ 215

