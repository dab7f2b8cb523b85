// Local classes and member classes of anonymous classes with the same simple name get distinct flat names.
public class Main {
    public static void main(String[] args) {
        class L { public String toString() { return "local L"; } }
        Object o = new Object() {
            class L { public String toString() { return "member L"; } }
            public String toString() { return new L().toString(); }
        };
        System.out.println(new L() + " " + o);
        Object p = new Object() {
            class K { public String toString() { return "member K"; } }
            public String toString() { return new K().toString(); }
        };
        class K { public String toString() { return "local K"; } }
        System.out.println(new K() + " " + p);
        new Main().other();
    }
    void other() {
        class L { int n = 5; }
        Object q = new Object() { class L { int n = 6; } public String toString() { return "" + new L().n; } };
        System.out.println(new L().n + " " + q);
    }
}
