// Runs with the stand-in JIT: an invoker it replaced, the compile hooks and trivial-body summaries.
public class JitTarget {
    int value;

    static int answer(int x) {
        return x;
    }

    static long base(long v) {
        return v * 3;
    }

    void empty() {
    }

    int getter() {
        return value;
    }

    public static void main(String[] args) {
        System.out.println(answer(7));
        System.out.println(Compiler.compileClass(JitTarget.class));
        Compiler.disable();
        Compiler.enable();
        new JitTarget().empty();
    }
}
