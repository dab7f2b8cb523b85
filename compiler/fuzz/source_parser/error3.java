class A { void f() { finally { } } }
//                   ^ 211

