// Strings, string buffers and text conversions.
public class Strings {
    public static void main(String[] args) {
        String a = "Hello";
        String b = "World";
        String c = a + ", " + b + "!";
        System.out.println(c + " " + c.length() + " " + c.charAt(4) + " " + c.indexOf('o') + " " + c.lastIndexOf('o'));
        System.out.println(c.substring(7) + "|" + c.substring(0, 5) + "|" + c.indexOf("World") + " " + c.indexOf("xyz"));
        System.out.println(a.equals("Hello") + " " + a.equals(b) + " " + a.equalsIgnoreCase("hELLO") + " " + a.compareTo(b) + " " + b.compareTo(a));
        System.out.println(a.hashCode() + " " + "".hashCode() + " " + c.hashCode());
        System.out.println(c.toUpperCase() + " " + c.toLowerCase() + " [" + "  pad  ".trim() + "] " + c.replace('l', 'L'));
        System.out.println(a.startsWith("He") + " " + a.endsWith("lo") + " " + a.startsWith("lo", 3) + " " + a.concat(b) + " " + "".isEmpty());
        String s1 = "inter" + "ned";
        String s2 = new String("interned");
        System.out.println((s1 == "interned") + " " + (s2 == "interned") + " " + (s2.intern() == "interned"));
        StringBuffer sb = new StringBuffer("abc");
        sb.append(1).append('x').append(2.5).append(true).append((Object) null).append(7L);
        sb.insert(0, "<").append('>');
        sb.reverse();
        System.out.println(sb + " " + sb.length());
        sb.setLength(3);
        sb.setCharAt(0, 'Z');
        System.out.println(sb.toString());
        StringBuilder sbd = new StringBuilder();
        for (int i = 0; i < 100; i++)
            sbd.append(i % 10);
        sbd.delete(10, 90).deleteCharAt(0);
        System.out.println(sbd);
        System.out.println(Integer.parseInt("-12345") + " " + Integer.parseInt("7fffffff", 16) + " " + Long.parseLong("-9223372036854775808"));
        String[] bad = {"", "-", "12a", "2147483648", "99999999999999999999"};
        for (String t : bad) {
            try {
                System.out.println(Integer.parseInt(t));
            } catch (NumberFormatException e) {
                System.out.println("NFE " + e.getClass().getName());
            }
        }
        System.out.println(Integer.MIN_VALUE + " " + Long.MIN_VALUE + " " + Integer.toString(255, 16) + " " + Long.toString(-255L, 2));
        System.out.println(String.valueOf(new char[] {'o', 'k'}) + String.valueOf(true) + String.valueOf('c') + String.valueOf(3.0) + null);
        char[] cs = "chars".toCharArray();
        cs[0] = 'C';
        System.out.println(new String(cs) + " " + new String(cs, 1, 3) + " " + Character.isDigit('7') + Character.isLetter('x') + Character.toUpperCase('q'));
        switch (a) {
        case "Hello":
            System.out.println("switch on string");
            break;
        default:
            System.out.println("wrong");
        }
        try {
            a.charAt(10);
        } catch (StringIndexOutOfBoundsException e) {
            System.out.println("caught " + e.getClass().getName());
        }
        Object o = "text";
        Integer boxed = 42;
        int unboxed = boxed + 1;
        System.out.println(o.toString() + " " + boxed + " " + unboxed + " " + (Integer.valueOf(100) == Integer.valueOf(100)) + " " + boxed.equals(42));
        byte[] bytes = "h\u00e9llo".getBytes();
        System.out.println(bytes.length + " " + new String(bytes).length());
    }
}
