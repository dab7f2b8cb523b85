class A { } }
//          ^ 202

