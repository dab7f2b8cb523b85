// Reference verdicts from javac's own parser: for each case of a "////" table and each source
// file given, prints whether javac (source level 8, parse only) accepts or rejects it.
// Run: java ParseCheck.java syntax_errors.txt corpus/*.java
import com.sun.source.util.JavacTask;
import java.io.IOException;
import java.net.URI;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import javax.tools.Diagnostic;
import javax.tools.DiagnosticCollector;
import javax.tools.JavaCompiler;
import javax.tools.JavaFileObject;
import javax.tools.SimpleJavaFileObject;
import javax.tools.ToolProvider;

public class ParseCheck {
    static boolean accepts(String name, String source) {
        JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        DiagnosticCollector<JavaFileObject> diagnostics = new DiagnosticCollector<>();
        JavaFileObject file = new SimpleJavaFileObject(URI.create("string:///" + name + ".java"),
                JavaFileObject.Kind.SOURCE) {
            @Override
            public CharSequence getCharContent(boolean ignoreEncodingErrors) {
                return source;
            }
        };
        JavacTask task = (JavacTask) javac.getTask(null, null, diagnostics,
                List.of("-source", "8", "-Xlint:-options", "-proc:none"), null, List.of(file));
        try {
            task.parse();
        } catch (IOException e) {
            throw new RuntimeException(e);
        }
        for (Diagnostic<?> d : diagnostics.getDiagnostics())
            if (d.getKind() == Diagnostic.Kind.ERROR) return false;
        return true;
    }

    public static void main(String[] args) throws IOException {
        List<String> table = Files.readAllLines(Path.of(args[0]));
        String name = null;
        StringBuilder source = new StringBuilder();
        List<String[]> cases = new ArrayList<>();
        for (String line : table) {
            if (line.startsWith("////")) {
                if (name != null) cases.add(new String[] {name, source.toString()});
                name = line.substring(5);
                source.setLength(0);
            } else if (name != null) {
                source.append(line).append('\n');
            }
        }
        if (name != null) cases.add(new String[] {name, source.toString()});
        for (String[] c : cases)
            System.out.println("case\t" + c[0] + "\t" + (accepts("Case", c[1]) ? "accepts" : "rejects"));
        for (int i = 1; i < args.length; i++) {
            Path p = Path.of(args[i]);
            String text = Files.readString(p);
            String base = p.getFileName().toString().replace(".java", "");
            System.out.println("file\t" + p.getFileName() + "\t" + (accepts(base, text) ? "accepts" : "rejects"));
        }
    }
}
