// A test-only viewer: reads the page named by its argument ("File:\\\<path>"), takes the class
// from its code attribute and, on a thread named "thread applet-<code>", loads the applet's class
// and runs its init (the thread exists before the class loads, as with a real viewer).
package sun.applet;

import java.io.FileInputStream;

public class AppletViewer implements Runnable {
    private final String cls;

    AppletViewer(String cls) {
        this.cls = cls;
    }

    public void run() {
        try {
            ((Runnable) Class.forName(cls).newInstance()).run();
        } catch (Exception e) {
            System.out.println("applet failed: " + e);
        }
    }

    public static void main(String[] args) throws Exception {
        String page = args[0];
        if (page.startsWith("File:")) page = page.substring(5);
        while (page.startsWith("\\")) page = page.substring(1);
        FileInputStream in = new FileInputStream(page);
        StringBuffer text = new StringBuffer();
        for (int c = in.read(); c >= 0; c = in.read()) text.append((char) c);
        in.close();
        String s = text.toString();
        int at = s.indexOf("code=\"") + 6;
        String code = s.substring(at, s.indexOf('"', at));
        String cls = code.endsWith(".class") ? code.substring(0, code.length() - 6) : code;
        Thread t = new Thread(new AppletViewer(cls), "thread applet-" + code);
        t.start();
        t.join();
    }
}
