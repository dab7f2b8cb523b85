class A { public void f() {} }
class B extends A { protected void f() {} } // error 458
