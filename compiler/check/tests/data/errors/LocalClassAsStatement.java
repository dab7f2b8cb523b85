// A class declaration as the statement of a label or an if, or as the body of try, catch or
// finally without braces: each is declared in a block of its own that ends with the statement.
class LocalClassAsStatement {
    void m(boolean c) {
        here: class K { int v() { return 1; } }
        if (c) class N { }
        else class E { }
        try class T { } // warning 218
        catch (RuntimeException e) class C { } // warning 218
        finally class F { } // warning 218
        while (c) class W { }
        class K { }
        new K();
    }
}
