// Writes compiler/core/JavaLetterTable.cpp: the ranges of UTF-16 code units that Java classifies as
// identifier starts and identifier parts. Run once with the installed JDK from this folder:
//   java GenJavaLetters.java > ../../../../JavaLetterTable.cpp
public class GenJavaLetters {
    static int cls(char c) {
        return (Character.isJavaIdentifierStart(c) ? 2 : 0) | (Character.isJavaIdentifierPart(c) ? 1 : 0);
    }
    public static void main(String[] a) {
        StringBuilder sb = new StringBuilder();
        sb.append("// JavaLetterTable: generated table of Java identifier-start and identifier-part characters.\n");
        sb.append("#include \"JavaLetters.h\"\n\nnamespace kavo::JavaLetters {\n\n");
        sb.append("// Ranges [first, last] of one class: 3 start and part, 1 part only; other units are neither.\n");
        sb.append("const LetterRange kLetterRanges[] = {\n");
        int count = 0;
        int c = 0;
        while (c <= 0xFFFF) {
            int k = cls((char) c);
            int e = c;
            while (e + 1 <= 0xFFFF && cls((char) (e + 1)) == k) e++;
            if (k != 0) {
                sb.append("    {0x").append(Integer.toHexString(c)).append(", 0x").append(Integer.toHexString(e))
                  .append(", ").append(k).append("},\n");
                count++;
            }
            c = e + 1;
        }
        sb.append("};\nconst int kLetterRangeCount = ").append(count).append(";\n\n}  // namespace kavo::JavaLetters\n");
        System.out.print(sb);
    }
}
