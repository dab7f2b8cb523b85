class ClassNamedLikeEnclosingLocal {
    void m() {
        class Local {
            Object f() {
                return new Object() {
                    class Local { // error 451
                    }
                };
            }
        }
    }
}
