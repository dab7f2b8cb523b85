/*
 * Text statistics: characters and escapes, labelled loops, exceptions, synchronized and
 * doc comments.
 */
package corpus.text;

import java.io.*;
import java.util.Hashtable;

class StatsException extends Exception {
    StatsException(String message) {
        super(message);
    }
}

public class TextStats {
    private Hashtable counts = new Hashtable();
    private int lines, words, chars;
    private final Object lock = new Object();

    /**
     * Old entry point.
     *
     * @deprecated use {@link #add(String)}
     */
    public void addText(String s) throws StatsException {
        add(s);
    }

    public void add(String text) throws StatsException {
        if (text == null) throw new StatsException("no text");
        synchronized (lock) {
            boolean inWord = false;
            for (int i = 0; i < text.length(); i++) {
                char c = text.charAt(i);
                chars++;
                if (c == '\n') lines++;
                if (Character.isLetterOrDigit(c) || c == '_' || c == '\'') {
                    if (!inWord) words++;
                    inWord = true;
                } else {
                    inWord = false;
                }
                Character key = new Character(Character.toLowerCase(c));
                Integer old = (Integer) counts.get(key);
                counts.put(key, new Integer(old == null ? 1 : old.intValue() + 1));
            }
        }
    }

    /** The first line that holds every one of the letters, or -1. */
    static int firstLineWithAll(String[] lines, String letters) {
        outer:
        for (int i = 0; i < lines.length; i++) {
            for (int j = 0; j < letters.length(); j++) {
                if (lines[i].indexOf(letters.charAt(j)) < 0) continue outer;
            }
            return i;
        }
        return -1;
    }

    static String escape(String s) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            switch (c) {
                case '\t': b.append("\\t"); break;
                case '\n': b.append("\\n"); break;
                case '\r': b.append("\\r"); break;
                case '"': b.append("\\\""); break;
                case '\\': b.append("\\\\"); break;
                case '\u00e9': b.append("\\u00e9"); break;
                default:
                    if (c < ' ' || c > '\177') b.append("\\" + Integer.toOctalString(c));
                    else b.append(c);
            }
        }
        return b.toString();
    }

    int count(char c) {
        Integer n = (Integer) counts.get(new Character(c));
        return n != null ? n.intValue() : 0;
    }

    public static void main(String[] args) throws IOException {
        TextStats t = new TextStats();
        BufferedReader in = new BufferedReader(new StringReader("the quick brown fox\njumps over\tthe lazy dog\n"));
        String line;
        try {
            while ((line = in.readLine()) != null) t.add(line + '\n');
        } catch (StatsException e) {
            System.err.println(e.getMessage());
            return;
        } finally {
            in.close();
        }
        System.out.println(t.lines + " lines, " + t.words + " words, " + t.chars + " chars");
        System.out.println("o occurs " + t.count('o') + " times, \u0041 " + t.count('a'));
        System.out.println(escape("tab\there \"quoted\" caf\u00e9 \001"));
        String[] ls = {"abc", "xyz", "zyx cab"};
        System.out.println(firstLineWithAll(ls, "abz"));
        char nul = '\0', max = '\uffff', oct = '\377';
        System.out.println((int) nul + (int) max + (int) oct);
    }
}
