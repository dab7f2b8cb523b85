// EncodingTableGenerator: probes the installed JDK's decoders and writes EncodingTables.cpp and
// the decoding fixtures. Run: java EncodingTableGenerator.java <core dir> (from compiler/core).
import java.io.*;
import java.nio.*;
import java.nio.charset.*;
import java.util.*;
import java.util.zip.Deflater;

public class EncodingTableGenerator {
    static final String[] NAMES = {"8859_1", "8859_2", "8859_3", "8859_4", "8859_5", "8859_6",
        "8859_7", "8859_8", "8859_9", "Big5", "CNS11643", "Cp1250", "Cp1251", "Cp1252", "Cp1253",
        "Cp1254", "Cp1255", "Cp1256", "Cp1257", "Cp1258", "Cp437", "Cp737", "Cp775", "Cp850",
        "Cp852", "Cp855", "Cp857", "Cp860", "Cp861", "Cp862", "Cp863", "Cp864", "Cp865", "Cp866",
        "Cp869", "Cp874", "EUCJIS", "GB2312", "JIS", "KSC5601", "MacArabic", "MacCentralEurope",
        "MacCroatian", "MacCyrillic", "MacDingbat", "MacGreek", "MacHebrew", "MacIceland",
        "MacRoman", "MacRomania", "MacSymbol", "MacThai", "MacTurkish", "MacUkraine", "SJIS",
        "Unicode", "UnicodeBig", "UnicodeLittle", "UTF8"};
    // Decoded by hand-written code, not by tables.
    static final Set<String> BY_HAND = Set.of("Unicode", "UnicodeBig", "UnicodeLittle", "UTF8");
    // The modes of the stateful JIS encoding: the bytes that select them and the table name.
    static final int ESC = 0x1B, SO = 0x0E, SI = 0x0F;
    static final int[][] JIS_MODES = {{}, {ESC, '(', 'J'}, {ESC, '(', 'I'}, {ESC, '$', 'B'}, {SO}};
    static final String[] JIS_TABLES = {"JIS.ascii", "JIS.roman", "JIS.kana", "JIS.x0208", "JIS.shift"};

    // Result of decoding one byte sequence from a fresh decoder.
    static final int INVALID = -1, INCOMPLETE = -2;

    static int probe(Charset cs, byte[] bytes) {
        CharsetDecoder d = cs.newDecoder();
        ByteBuffer in = ByteBuffer.wrap(bytes);
        CharBuffer out = CharBuffer.allocate(16);
        CoderResult r = d.decode(in, out, false);
        if (r.isError()) return INVALID;
        if (in.remaining() > 0) return INCOMPLETE;
        out.flip();
        if (out.remaining() == 1) return out.get(0);
        if (out.remaining() == 2 && Character.isSurrogatePair(out.get(0), out.get(1))) {
            return Character.toCodePoint(out.get(0), out.get(1));
        }
        throw new IllegalStateException(cs + " gives " + out.remaining() + " chars for "
            + hex(bytes));
    }

    static byte[] concat(int[] prefix, List<Integer> rest) {
        byte[] b = new byte[prefix.length + rest.size()];
        for (int i = 0; i < prefix.length; i++) b[i] = (byte) prefix[i];
        for (int i = 0; i < rest.size(); i++) b[prefix.length + i] = (byte) (int) rest.get(i);
        return b;
    }

    // Every valid byte sequence after the mode prefix, sorted, mapped to its code point.
    static TreeMap<List<Integer>, Integer> probeAll(Charset cs, int[] modePrefix, Set<Integer> skip) {
        TreeMap<List<Integer>, Integer> map = new TreeMap<>(EncodingTableGenerator::compareSeq);
        Deque<List<Integer>> work = new ArrayDeque<>();
        work.add(new ArrayList<>());
        while (!work.isEmpty()) {
            List<Integer> prefix = work.poll();
            for (int b = 0; b < 256; b++) {
                if (prefix.isEmpty() && skip.contains(b)) continue;
                List<Integer> seq = new ArrayList<>(prefix);
                seq.add(b);
                int r = probe(cs, concat(modePrefix, seq));
                if (r == INCOMPLETE) {
                    if (seq.size() >= 4) throw new IllegalStateException("deep " + seq);
                    work.add(seq);
                } else if (r >= 0) {
                    map.put(seq, r);
                }
            }
        }
        return map;
    }

    static int compareSeq(List<Integer> a, List<Integer> b) {
        for (int i = 0; i < Math.min(a.size(), b.size()); i++) {
            int c = Integer.compare(a.get(i), b.get(i));
            if (c != 0) return c;
        }
        return Integer.compare(a.size(), b.size());
    }

    // Serialised trie: per group of sequences sharing all but the last byte: the prefix length,
    // the prefix, the count, then (last-byte delta, zigzag code-point delta) varints.
    static byte[] serialise(TreeMap<List<Integer>, Integer> map) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        List<Integer> group = null;
        List<int[]> items = new ArrayList<>();
        int[] lastCp = {0};
        Runnable flush = null;
        List<Map.Entry<List<Integer>, List<int[]>>> groups = new ArrayList<>();
        for (Map.Entry<List<Integer>, Integer> e : map.entrySet()) {
            List<Integer> seq = e.getKey();
            List<Integer> prefix = seq.subList(0, seq.size() - 1);
            if (group == null || !group.equals(prefix)) {
                group = new ArrayList<>(prefix);
                items = new ArrayList<>();
                groups.add(Map.entry(group, items));
            }
            items.add(new int[] {seq.get(seq.size() - 1), e.getValue()});
        }
        for (Map.Entry<List<Integer>, List<int[]>> g : groups) {
            out.write(g.getKey().size());
            for (int b : g.getKey()) out.write(b);
            varint(out, g.getValue().size());
            int lastByte = 0;
            for (int[] it : g.getValue()) {
                varint(out, it[0] - lastByte);
                lastByte = it[0];
                int d = it[1] - lastCp[0];
                varint(out, (d << 1) ^ (d >> 31));
                lastCp[0] = it[1];
            }
        }
        return out.toByteArray();
    }

    static void varint(ByteArrayOutputStream out, int v) {
        while ((v & ~0x7F) != 0) {
            out.write((v & 0x7F) | 0x80);
            v >>>= 7;
        }
        out.write(v);
    }

    static byte[] deflate(byte[] data) {
        Deflater d = new Deflater(9, true);
        d.setInput(data);
        d.finish();
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] buf = new byte[65536];
        while (!d.finished()) out.write(buf, 0, d.deflate(buf));
        return out.toByteArray();
    }

    static String hex(byte[] b) {
        StringBuilder s = new StringBuilder();
        for (byte x : b) s.append(String.format("%02x", x & 0xFF));
        return s.toString();
    }

    static final Random RNG = new Random(1997);

    public static void main(String[] args) throws Exception {
        File dir = new File(args.length > 0 ? args[0] : ".");
        Map<String, TreeMap<List<Integer>, Integer>> tables = new LinkedHashMap<>();
        for (String name : NAMES) {
            if (BY_HAND.contains(name)) continue;
            Charset cs = Charset.forName(name);
            if (name.equals("JIS")) {
                for (int m = 0; m < JIS_MODES.length; m++) {
                    tables.put(JIS_TABLES[m], probeAll(cs, JIS_MODES[m], Set.of(ESC, SO, SI)));
                }
                // The second 2-byte escape selects the same table.
                if (!probeAll(cs, new int[] {ESC, '$', '@'}, Set.of(ESC, SO, SI))
                         .equals(tables.get("JIS.x0208"))) {
                    throw new IllegalStateException("JIS ESC $ @ differs from ESC $ B");
                }
            } else {
                tables.put(name, probeAll(cs, new int[0], Set.of()));
            }
            System.err.println(name + ": " + (name.equals("JIS") ? "modes" : tables.get(name).size()));
        }
        writeTables(new File(dir, "EncodingTables.cpp"), tables);
        File fixtures = new File(dir, "tests/data/encodings");
        fixtures.mkdirs();
        for (String name : NAMES) writeFixture(new File(fixtures, name + ".txt"), name, tables);
        File encodings = new File(dir, "tests/data/encoders");
        encodings.mkdirs();
        for (String name : NAMES) {
            writeEncoderFixture(new File(encodings, name + ".txt"), name, tables);
        }
    }

    // Random texts of characters the encoding decodes, with the JDK encoder's bytes.
    static void writeEncoderFixture(File f, String name,
            Map<String, TreeMap<List<Integer>, Integer>> tables) throws IOException {
        Charset cs = Charset.forName(name);
        List<Integer> chars = new ArrayList<>();
        if (BY_HAND.contains(name)) {
            for (int cp : new int[] {0x41, 0x0A, 0x00, 0x7F, 0x80, 0xE9, 0x7FF, 0x800, 0x4E9C,
                     0xFEFF, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF}) chars.add(cp);
        } else {
            List<String> parts = name.equals("JIS") ? Arrays.asList(JIS_TABLES) : List.of(name);
            for (String p : parts) chars.addAll(new TreeSet<>(tables.get(p).values()));
        }
        try (PrintWriter w = new PrintWriter(new FileWriter(f))) {
            w.println("# " + name + ": UTF-16 units of a text, then the bytes of the JDK's encoder");
            for (int i = 0; i < 60; i++) {
                StringBuilder text = new StringBuilder();
                int n = 1 + RNG.nextInt(12);
                for (int k = 0; k < n; k++) {
                    // Mostly ASCII-free runs, with some ASCII between them.
                    int cp = RNG.nextInt(4) == 0 ? 0x20 + RNG.nextInt(0x5F) : chars.get(RNG.nextInt(chars.size()));
                    text.appendCodePoint(cp);
                }
                String t = text.toString();
                if (!cs.newEncoder().canEncode(t)) continue;
                ByteBuffer out = cs.newEncoder().encode(CharBuffer.wrap(t));
                byte[] b = new byte[out.remaining()];
                out.get(b);
                StringBuilder units = new StringBuilder();
                for (char c : t.toCharArray()) units.append(String.format("%04x", (int) c));
                w.println(units + "\t" + hex(b));
            }
        }
    }

    static void writeTables(File f, Map<String, TreeMap<List<Integer>, Integer>> tables)
            throws IOException {
        try (PrintWriter w = new PrintWriter(new FileWriter(f))) {
            w.println("// EncodingTables: byte-to-character tables of the table-driven source encodings.");
            w.println("// Generated by EncodingTableGenerator.java from the installed JDK's decoders; do not edit.");
            w.println("#include \"EncodingTables.h\"");
            w.println();
            w.println("namespace kavo {");
            w.println();
            w.println("// Each table: name, length of the serialised trie, and the trie deflated and in base64.");
            w.println("const EncodingTables::Packed EncodingTables::packed[] = {");
            for (Map.Entry<String, TreeMap<List<Integer>, Integer>> e : tables.entrySet()) {
                byte[] raw = serialise(e.getValue());
                String b64 = Base64.getEncoder().encodeToString(deflate(raw));
                w.printf("    {\"%s\", %d,%n", e.getKey(), raw.length);
                for (int i = 0; i < b64.length(); i += 96) {
                    w.printf("     \"%s\"%s%n", b64.substring(i, Math.min(b64.length(), i + 96)),
                             i + 96 >= b64.length() ? "}," : "");
                }
            }
            w.println("};");
            w.println();
            w.printf("const size_t EncodingTables::packedCount = %d;%n", tables.size());
            w.println();
            w.println("// Characters with several byte sequences whose encoder does not take the shortest and");
            w.println("// lowest one: table, character, the sequence it takes.");
            w.println("const EncodingTables::Preferred EncodingTables::preferred[] = {");
            int count = 0;
            for (Map.Entry<String, TreeMap<List<Integer>, Integer>> e : tables.entrySet()) {
                if (e.getKey().contains(".")) continue;
                Charset cs = Charset.forName(e.getKey());
                Map<Integer, List<Integer>> first = new HashMap<>();
                Map<Integer, Integer> copies = new HashMap<>();
                for (Map.Entry<List<Integer>, Integer> m : e.getValue().entrySet()) {
                    copies.merge(m.getValue(), 1, Integer::sum);
                    List<Integer> old = first.get(m.getValue());
                    if (old == null || m.getKey().size() < old.size()) first.put(m.getValue(), m.getKey());
                }
                for (Map.Entry<Integer, Integer> c : new TreeMap<>(copies).entrySet()) {
                    if (c.getValue() < 2) continue;
                    String text = new String(Character.toChars(c.getKey()));
                    if (!cs.newEncoder().canEncode(text)) continue;
                    byte[] jdk = text.getBytes(cs);
                    List<Integer> want = new ArrayList<>();
                    for (byte b : jdk) want.add(b & 0xFF);
                    if (want.equals(first.get(c.getKey()))) continue;
                    if (!e.getValue().containsKey(want)) continue;
                    StringBuilder esc = new StringBuilder();
                    for (int b : want) esc.append(String.format("\\x%02x", b));
                    w.printf("    {\"%s\", 0x%x, \"%s\"},%n", e.getKey(), c.getKey(), esc);
                    count++;
                }
            }
            w.println("};");
            w.printf("const size_t EncodingTables::preferredCount = %d;%n", count);
            w.println();
            w.println("}  // namespace kavo");
        }
    }

    // Random cases: valid token runs, and the same runs with one byte changed, inserted or cut.
    static void writeFixture(File f, String name, Map<String, TreeMap<List<Integer>, Integer>> tables)
            throws IOException {
        Charset cs = Charset.forName(name);
        List<byte[]> tokens = tokensOf(name, tables);
        try (PrintWriter w = new PrintWriter(new FileWriter(f))) {
            w.println("# " + name + ": input bytes, then the JDK's UTF-16 units or ! for a decoding error");
            Set<String> seen = new HashSet<>();
            int count = name.equals("JIS") ? 400 : 120;
            for (int i = 0; i < count; i++) {
                ByteArrayOutputStream b = new ByteArrayOutputStream();
                int n = 1 + RNG.nextInt(10);
                for (int k = 0; k < n; k++) b.writeBytes(tokens.get(RNG.nextInt(tokens.size())));
                byte[] in = b.toByteArray();
                if (i % 3 == 2 && in.length > 0) in = mutate(in);
                if (!seen.add(hex(in))) continue;
                w.println(hex(in) + "\t" + expected(cs, in));
            }
        }
    }

    static byte[] mutate(byte[] in) {
        int at = RNG.nextInt(in.length);
        switch (RNG.nextInt(3)) {
            case 0: in[at] = (byte) RNG.nextInt(256); return in;
            case 1: return Arrays.copyOf(in, at);
            default:
                byte[] out = new byte[in.length + 1];
                System.arraycopy(in, 0, out, 0, at);
                out[at] = (byte) RNG.nextInt(256);
                System.arraycopy(in, at, out, at + 1, in.length - at);
                return out;
        }
    }

    static String expected(Charset cs, byte[] in) {
        try {
            CharBuffer c = cs.newDecoder().decode(ByteBuffer.wrap(in));
            StringBuilder s = new StringBuilder();
            while (c.hasRemaining()) s.append(String.format("%04x", (int) c.get()));
            return s.length() == 0 ? "-" : s.toString();
        } catch (CharacterCodingException e) {
            return "!";
        }
    }

    static byte[] bytes(int... v) {
        byte[] b = new byte[v.length];
        for (int i = 0; i < v.length; i++) b[i] = (byte) v[i];
        return b;
    }

    // Building blocks of random inputs for one encoding.
    static List<byte[]> tokensOf(String name, Map<String, TreeMap<List<Integer>, Integer>> tables) {
        List<byte[]> t = new ArrayList<>();
        if (BY_HAND.contains(name)) {
            String[] forms = name.equals("UTF8") ? new String[] {"UTF-8"}
                : name.equals("UnicodeLittle") ? new String[] {"UTF-16LE"} : new String[] {"UTF-16BE"};
            int[] cps = {0x41, 0x7A, 0x0A, 0x00, 0x7F, 0x80, 0xE9, 0x7FF, 0x800, 0x4E9C, 0xD7FF,
                0xE000, 0xFEFF, 0xFFFD, 0xFFFE, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
            // Valid characters outnumber the stray bytes four to one.
            for (int copy = 0; copy < 4; copy++) {
                for (int cp : cps) {
                    t.add(new String(Character.toChars(cp)).getBytes(Charset.forName(forms[0])));
                }
            }
            if (name.startsWith("Unicode")) {
                t.add(bytes(0xFE, 0xFF));
                t.add(bytes(0xFF, 0xFE));
                t.add(bytes(0xD8, 0x00));
                t.add(bytes(0xDC, 0x00));
            } else {
                for (int b : new int[] {0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xE0, 0xED, 0xF0, 0xF4, 0xF5, 0xFF})
                    t.add(bytes(b));
            }
            return t;
        }
        List<String> parts = name.equals("JIS") ? Arrays.asList(JIS_TABLES) : List.of(name);
        for (String p : parts) {
            List<List<Integer>> seqs = new ArrayList<>(tables.get(p).keySet());
            for (int i = 0; i < 40; i++) {
                List<Integer> s = seqs.get(RNG.nextInt(seqs.size()));
                t.add(concat(new int[0], s));
            }
        }
        if (name.equals("JIS")) {
            for (int[] m : JIS_MODES) if (m.length > 0) for (int k = 0; k < 6; k++) t.add(bytes(m));
            for (int k = 0; k < 6; k++) t.add(bytes(ESC, '$', '@'));
            for (int k = 0; k < 6; k++) t.add(bytes(ESC, '(', 'B'));
            for (int k = 0; k < 6; k++) t.add(bytes(SI));
            t.add(bytes(ESC, '$', 'A'));
            t.add(bytes(ESC));
        }
        return t;
    }
}
