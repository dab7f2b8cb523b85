class A { void f() { x = a[]; } }
//                       ^ 204

