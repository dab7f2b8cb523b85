// Member interfaces are static: no outer instance field, so their field initializers compile.
public class Main {
    interface I { Object o = new Object(); int K = 4; }
    class In implements I { }
    public static void main(String[] args) {
        System.out.println((I.o != null) + " " + I.K);
        System.out.println(Main.I.class.getDeclaredFields().length);
    }
}
