// ClassLibraryGenerator: writes the class library kavo compiles against, made from the running
// JDK's lib/ct.sym (release 7 API signatures) as class files of version 45.3 in one zip.
//
// Usage: java ClassLibraryGenerator.java <output classes.zip>
// Every class of release 7 is copied with its constant pool kept index for index (entries of kinds
// a 45.3 reader does not know become empty Utf8 entries), synthetic and bridge members dropped,
// flags reduced to those a 1.1 class file can carry and attributes reduced to ConstantValue,
// Exceptions, InnerClasses, SourceFile and Deprecated. Entries are sorted and time-stamped
// constantly, so the output is the same on every build.
import java.io.*;
import java.nio.file.*;
import java.util.*;
import java.util.zip.*;

public class ClassLibraryGenerator {
    static final Set<String> KEPT = Set.of("ConstantValue", "Exceptions", "InnerClasses",
            "SourceFile", "Deprecated");

    static final Set<String> known = new HashSet<>();

    // True when every class a descriptor names is in the library.
    static boolean resolvable(String descriptor) {
        for (int i = 0; i < descriptor.length(); i++) {
            if (descriptor.charAt(i) != 'L') continue;
            int end = descriptor.indexOf(';', i);
            if (!known.contains(descriptor.substring(i + 1, end))) return false;
            i = end;
        }
        return true;
    }

    // The class names of the pool being converted, by Class entry index.
    static String[] classNames;

    static boolean knownClass(int index) {
        return classNames[index] != null
                && (classNames[index].startsWith("[") ? resolvable(classNames[index])
                                                      : known.contains(classNames[index]));
    }

    public static void main(String[] args) throws Exception {
        Path ctSym = Paths.get(System.getProperty("java.home"), "lib", "ct.sym");
        Path out = Paths.get(args[0]);
        TreeMap<String, byte[]> raw = new TreeMap<>();
        try (ZipFile zip = new ZipFile(ctSym.toFile())) {
            for (Enumeration<? extends ZipEntry> e = zip.entries(); e.hasMoreElements();) {
                ZipEntry entry = e.nextElement();
                String name = entry.getName();
                int slash = name.indexOf('/');
                if (entry.isDirectory() || slash < 0 || !name.endsWith(".sig")) continue;
                if (name.substring(0, slash).indexOf('7') < 0) continue;
                int second = name.indexOf('/', slash + 1);
                if (second < 0) continue;
                String path = name.substring(second + 1, name.length() - 4) + ".class";
                if (path.endsWith("module-info.class")) continue;
                byte[] bytes;
                try (InputStream in = zip.getInputStream(entry)) {
                    bytes = in.readAllBytes();
                }
                raw.put(path, bytes);
            }
        }
        // The API of release 7 mentions a few internal classes that ct.sym does not carry:
        // members that need them are left out, so every name in the library resolves.
        for (String path : raw.keySet()) known.add(path.substring(0, path.length() - 6));
        TreeMap<String, byte[]> classes = new TreeMap<>();
        for (Map.Entry<String, byte[]> c : raw.entrySet()) classes.put(c.getKey(), convert(c.getValue()));
        if (classes.isEmpty()) throw new IOException("no release 7 classes in " + ctSym);
        // Directory entries, as archivers write them: package listings look for them.
        for (String path : new ArrayList<>(classes.keySet()))
            for (int i = path.indexOf('/'); i >= 0; i = path.indexOf('/', i + 1))
                classes.putIfAbsent(path.substring(0, i + 1), null);
        Files.createDirectories(out.toAbsolutePath().getParent());
        Path tmp = Paths.get(out + ".tmp");
        try (ZipOutputStream zos = new ZipOutputStream(Files.newOutputStream(tmp))) {
            for (Map.Entry<String, byte[]> c : classes.entrySet()) {
                ZipEntry ze = new ZipEntry(c.getKey());
                ze.setTime(315532800000L + 86400000L);  // a fixed date in 1980
                zos.putNextEntry(ze);
                if (c.getValue() != null) zos.write(c.getValue());
                zos.closeEntry();
            }
        }
        Files.move(tmp, out, StandardCopyOption.REPLACE_EXISTING);
        System.out.println("class library: " + classes.values().stream().filter(Objects::nonNull).count()
                + " classes in " + out);
    }

    static byte[] convert(byte[] bytes) throws IOException {
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(bytes));
        ByteArrayOutputStream buf = new ByteArrayOutputStream();
        DataOutputStream out = new DataOutputStream(buf);
        if (in.readInt() != 0xCAFEBABE) throw new IOException("bad magic");
        in.readUnsignedShort();
        in.readUnsignedShort();
        out.writeInt(0xCAFEBABE);
        out.writeShort(3);
        out.writeShort(45);
        int count = in.readUnsignedShort();
        String[] utf8 = new String[count];
        int[] classIndex = new int[count];
        out.writeShort(count);
        for (int i = 1; i < count; i++) {
            int tag = in.readUnsignedByte();
            switch (tag) {
                case 1 -> {
                    String s = in.readUTF();
                    utf8[i] = s;
                    out.writeByte(1);
                    out.writeUTF(s);
                }
                case 3, 4 -> { out.writeByte(tag); out.writeInt(in.readInt()); }
                case 5, 6 -> { out.writeByte(tag); out.writeLong(in.readLong()); i++; }
                case 7, 8 -> {
                    int v = in.readUnsignedShort();
                    if (tag == 7) classIndex[i] = v;
                    out.writeByte(tag);
                    out.writeShort(v);
                }
                case 9, 10, 11, 12 -> {
                    out.writeByte(tag);
                    out.writeShort(in.readUnsignedShort());
                    out.writeShort(in.readUnsignedShort());
                }
                // Kinds after 45.3: the slot stays, as an empty text nothing refers to.
                case 15 -> { in.skipBytes(3); empty(out); }
                case 16, 19, 20 -> { in.skipBytes(2); empty(out); }
                case 17, 18 -> { in.skipBytes(4); empty(out); }
                default -> throw new IOException("pool tag " + tag);
            }
        }
        classNames = new String[count];
        for (int i = 1; i < count; i++)
            if (classIndex[i] != 0) classNames[i] = utf8[classIndex[i]];
        out.writeShort(in.readUnsignedShort() & 0x0631);  // public final super interface abstract
        out.writeShort(in.readUnsignedShort());
        out.writeShort(in.readUnsignedShort());
        int interfaces = in.readUnsignedShort();
        List<Integer> kept = new ArrayList<>();
        for (int i = 0; i < interfaces; i++) {
            int index = in.readUnsignedShort();
            if (knownClass(index)) kept.add(index);
        }
        out.writeShort(kept.size());
        for (int index : kept) out.writeShort(index);
        members(in, out, utf8, 0x00DF);  // fields: access, static, final, volatile, transient
        members(in, out, utf8, 0x0D3F);  // methods: no bridge (0x40) nor varargs (0x80)
        attributes(in, out, utf8);
        return buf.toByteArray();
    }

    static void empty(DataOutputStream out) throws IOException {
        out.writeByte(1);
        out.writeShort(0);
    }

    static void members(DataInputStream in, DataOutputStream out, String[] utf8, int mask)
            throws IOException {
        int n = in.readUnsignedShort();
        ByteArrayOutputStream buf = new ByteArrayOutputStream();
        DataOutputStream kept = new DataOutputStream(buf);
        int keptCount = 0;
        for (int i = 0; i < n; i++) {
            int flags = in.readUnsignedShort();
            int name = in.readUnsignedShort();
            int descriptor = in.readUnsignedShort();
            throwsKnown = true;
            ByteArrayOutputStream attrs = new ByteArrayOutputStream();
            boolean synthetic = attributes(in, new DataOutputStream(attrs), utf8);
            if (!resolvable(utf8[descriptor]) || !throwsKnown) continue;
            // Synthetic (0x1000) and bridge (0x40 on methods) members stay out of a 1.1 API.
            if ((flags & 0x1000) != 0 || synthetic || (mask == 0x0D3F && (flags & 0x40) != 0))
                continue;
            kept.writeShort(flags & mask);
            kept.writeShort(name);
            kept.writeShort(descriptor);
            kept.write(attrs.toByteArray());
            keptCount++;
        }
        out.writeShort(keptCount);
        out.write(buf.toByteArray());
    }

    // Copies the kept attributes; answers whether a Synthetic attribute was seen.
    static boolean attributes(DataInputStream in, DataOutputStream out, String[] utf8)
            throws IOException {
        int n = in.readUnsignedShort();
        ByteArrayOutputStream buf = new ByteArrayOutputStream();
        DataOutputStream kept = new DataOutputStream(buf);
        int keptCount = 0;
        boolean synthetic = false;
        for (int i = 0; i < n; i++) {
            int name = in.readUnsignedShort();
            int length = in.readInt();
            byte[] body = new byte[length];
            in.readFully(body);
            String text = utf8[name];
            if ("Synthetic".equals(text)) synthetic = true;
            if (!KEPT.contains(text)) continue;
            if (text.equals("InnerClasses")) body = innerClasses(body);
            if (text.equals("Exceptions")) throwsKnown = exceptionsKnown(body);
            kept.writeShort(name);
            kept.writeInt(body.length);
            kept.write(body);
            keptCount++;
        }
        out.writeShort(keptCount);
        out.write(buf.toByteArray());
        return synthetic;
    }

    // Whether the last Exceptions attribute read names only classes of the library.
    static boolean throwsKnown = true;

    static boolean exceptionsKnown(byte[] body) throws IOException {
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(body));
        int n = in.readUnsignedShort();
        for (int i = 0; i < n; i++)
            if (!knownClass(in.readUnsignedShort())) return false;
        return true;
    }

    // InnerClasses rows keep their indexes; the inner flags lose the bits after 1.1 and synthetic
    // rows are dropped.
    static byte[] innerClasses(byte[] body) throws IOException {
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(body));
        int n = in.readUnsignedShort();
        ByteArrayOutputStream buf = new ByteArrayOutputStream();
        DataOutputStream out = new DataOutputStream(buf);
        int[][] rows = new int[n][];
        int kept = 0;
        for (int i = 0; i < n; i++) {
            int[] row = {in.readUnsignedShort(), in.readUnsignedShort(), in.readUnsignedShort(),
                    in.readUnsignedShort()};
            if ((row[3] & 0x1000) != 0 || !knownClass(row[0]) || (row[1] != 0 && !knownClass(row[1])))
                continue;
            row[3] &= 0x061F;
            rows[kept++] = row;
        }
        out.writeShort(kept);
        for (int i = 0; i < kept; i++)
            for (int v : rows[i]) out.writeShort(v);
        return buf.toByteArray();
    }
}
