class A { void f() { if (a g(); } }
//                         ^ 200

