// Every assignment operator on private fields of every type of the outer class, from an inner class.
public class Main {
    private char pc = 'a';
    private byte pb = 1;
    private short ps = 2;
    private int pi = 3;
    private long pl = 4;
    private float pf = 5;
    private double pd = 6;
    private boolean pz = true;
    private String pstr = "s";
    private static char spc = 'x';
    class In {
        void f() {
            pc += 2; pb += 100; pb += 100; ps *= 1000; ps <<= 7; pi -= 1; pl <<= 33; pf /= 3; pd %= 4;
            pz &= false; pstr += 1;
            pc++; ++pb; ps--; --pc; pb >>= 1; ps >>>= 1; pc ^= 3; pb |= 64; ps &= 0xff;
            spc++; spc += 1;
            char c = pc++; byte b = pb--; short s = ++ps;
            System.out.println((int) c + " " + b + " " + s);
        }
        void g() {
            pb = 5; pc = 66; ps = -1; pi += 2L; pi += 1.5; pb -= 'a'; pl += 0.5f; pf += 1L; pstr += 'c'; pstr += null;
            pc += pi; ps >>= 1L; pi <<= 33L; pstr += new StringBuffer("sb"); pstr += new char[0].length;
            System.out.println(pb + " " + pc + " " + ps + " " + pi + " " + pl + " " + pf + " " + pstr);
        }
    }
    public static void main(String[] args) {
        Main m = new Main();
        m.new In().f();
        m.new In().g();
        System.out.println((int) m.pc + " " + m.pb + " " + m.ps + " " + m.pi + " " + m.pl + " " + m.pf + " " + m.pd + " " + m.pz + " " + m.pstr + " " + spc);
    }
}
