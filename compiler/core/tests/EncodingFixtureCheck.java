// EncodingFixtureCheck: compares every decoding fixture with the installed JDK's decoders.
// Run: java EncodingFixtureCheck.java <decoding dir> <encoding dir>; prints each difference and
// exits 1 on any.
import java.io.*;
import java.nio.*;
import java.nio.charset.*;
import java.nio.file.*;
import java.util.*;

public class EncodingFixtureCheck {
    public static void main(String[] args) throws IOException {
        int files = 0, cases = 0, differences = 0;
        for (File f : Objects.requireNonNull(new File(args[0]).listFiles())) {
            if (!f.getName().endsWith(".txt")) continue;
            String name = f.getName().substring(0, f.getName().length() - 4);
            Charset cs = Charset.forName(name);
            files++;
            for (String line : Files.readAllLines(f.toPath())) {
                if (line.isEmpty() || line.startsWith("#")) continue;
                String[] parts = line.split("\t");
                byte[] in = new byte[parts[0].length() / 2];
                for (int i = 0; i < in.length; i++) {
                    in[i] = (byte) Integer.parseInt(parts[0].substring(2 * i, 2 * i + 2), 16);
                }
                String got;
                try {
                    CharBuffer c = cs.newDecoder().decode(ByteBuffer.wrap(in));
                    StringBuilder s = new StringBuilder();
                    while (c.hasRemaining()) s.append(String.format("%04x", (int) c.get()));
                    got = s.length() == 0 ? "-" : s.toString();
                } catch (CharacterCodingException e) {
                    got = "!";
                }
                cases++;
                if (!got.equals(parts[1])) {
                    differences++;
                    System.out.println(name + " " + parts[0] + ": fixture " + parts[1] + ", JDK " + got);
                }
            }
        }
        int encoded = 0;
        for (File f : Objects.requireNonNull(new File(args[1]).listFiles())) {
            if (!f.getName().endsWith(".txt")) continue;
            Charset cs = Charset.forName(f.getName().substring(0, f.getName().length() - 4));
            encoded++;
            for (String line : Files.readAllLines(f.toPath())) {
                if (line.isEmpty() || line.startsWith("#")) continue;
                String[] parts = line.split("\t");
                StringBuilder text = new StringBuilder();
                for (int i = 0; i + 4 <= parts[0].length(); i += 4) {
                    text.append((char) Integer.parseInt(parts[0].substring(i, i + 4), 16));
                }
                StringBuilder got = new StringBuilder();
                for (byte b : text.toString().getBytes(cs)) got.append(String.format("%02x", b & 0xFF));
                cases++;
                if (!got.toString().equals(parts[1])) {
                    differences++;
                    System.out.println(cs + " " + parts[0] + ": fixture " + parts[1] + ", JDK " + got);
                }
            }
        }
        System.out.println(files + " decoders, " + encoded + " encoders, " + cases + " cases, "
                           + differences + " differences");
        System.exit(differences == 0 && files == 59 && encoded == 59 ? 0 : 1);
    }
}
