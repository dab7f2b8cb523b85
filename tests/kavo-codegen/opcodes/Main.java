// Runs the generated methods so that the verifier checks them and their results are compared.
public class Main {
    public static void main(String[] args) {
        Opcodes.constants();
        System.out.println(Opcodes.locals(1, 2, 3, 4, 5));
        System.out.println(Opcodes.wide());
        System.out.println(Opcodes.many());
        System.out.println(Opcodes.calls(new Opcodes()));
        System.out.println(WideJumps.big(10));
        System.out.println(WideJumps.big(0));
    }
}
