// Tests of the properties-file reader, the computed system properties and productHome.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "RuntimeProperties.h"

namespace kavo {
namespace {

// Feeds short texts to the properties reader and compares the resulting table, then checks the
// values computed from environment variables and from a program path. Each table case gets its own
// object through loaded(), since an object that has been loaded once ignores further loads. The
// environment tests change variables of the whole process and unset them again. They use EXPECT,
// so a mismatch does not skip that cleanup.
RuntimeProperties loaded(const std::string& text) {
    RuntimeProperties p;
    std::istringstream in(text);
    p.load(&in);
    return p;
}

// A value of nullopt means the key must be absent, while an empty string means the key is present
// with nothing after it.
struct LoadCase {
    const char* name;
    std::string text;
    std::u16string key;
    std::optional<std::u16string> value;
};

TEST(RuntimeProperties, LoadTable) {
    const LoadCase cases[] = {
        {"equals", "a=1\nb : 2\nc 3\nd\ne=\n", u"a", u"1"},
        {"colon with blanks", "a=1\nb : 2\nc 3\nd\ne=\n", u"b", u"2"},
        {"blank separator", "a=1\nb : 2\nc 3\nd\ne=\n", u"c", u"3"},
        {"key alone", "a=1\nb : 2\nc 3\nd\ne=\n", u"d", u""},
        {"empty value", "a=1\nb : 2\nc 3\nd\ne=\n", u"e", u""},
        {"continuation", "k=x\\\n   y\n", u"k", u"xy"},
        {"continuation CR LF", "k=x\\\r\n\ty\r\n", u"k", u"xy"},
        {"continuation CR blank", "k=x\\\r  y\n", u"k", u"xy"},
        {"CR then other drops both", "k=x\\\ry\n", u"k", u"xy"},
        {"blank line after continuation ends the value", "k=x\\\n\nz=1\n", u"k", u"x"},
        {"unicode escape", "k=\\u0041\n", u"k", u"A"},
        {"several u and short digits", "k=\\uu41z!\n", u"k", u"A!"},
        {"upper hex", "k=\\u00E9\n", u"k", u"\u00e9"},
        {"control escapes", "k=a\\tb\\nc\\rd\n", u"k", u"a\tb\nc\rd"},
        {"escaped backslash and equals", "k=\\\\\\=\n", u"k", u"\\="},
        {"backslash in key", "a\\b=1\n", u"a\\b", u"1"},
        {"later line wins", "k=1\nk=2\n", u"k", u"2"},
        {"hash comment", "# k=1\n", u"k", std::nullopt},
        {"bang comment then entry", "! c\r\nk=3", u"k", u"3"},
        {"leading blanks", "   \t k = v \n", u"k", u"v "},
        {"latin-1 bytes", "k=\xE9\n", u"k", u"\u00e9"},
        {"backslash at end", "k=v\\", u"k", u"v"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loaded(c.text).getLoaded(c.key), c.value) << c.name;
    }
}

TEST(RuntimeProperties, SecondLoadChangesNothingAndNullStreamIsIgnored) {
    RuntimeProperties p;
    // A null stream does not use up the one load: the a=1 loaded next still takes effect.
    p.load(nullptr);
    EXPECT_EQ(p.getLoaded(u"a"), std::nullopt);
    std::istringstream first("a=1\n"), second("a=2\nb=3\n");
    p.load(&first);
    p.load(&second);
    EXPECT_EQ(p.getLoaded(u"a"), u"1");
    // The second text is ignored whole: it neither replaces a nor adds b.
    EXPECT_EQ(p.getLoaded(u"b"), std::nullopt);
}

TEST(RuntimeProperties, ComputedKeysComeBeforeTheLoadedTable) {
    RuntimeProperties p = loaded("file.separator=X\nother=Y\n");
    EXPECT_EQ(p.getProperty(u"file.separator"),
              std::u16string(1, RuntimeProperties::fileSeparator()[0]));
    EXPECT_EQ(p.getProperty(u"other"), u"Y");
    EXPECT_EQ(p.getProperty(u"missing"), std::nullopt);
    EXPECT_EQ(p.getProperty(u"missing", u"dflt"), u"dflt");
    EXPECT_EQ(p.getProperty(u"line.separator"), u"\n");
    EXPECT_EQ(p.getProperty(u"user.dir"), u".");
    EXPECT_EQ(p.getProperty(u"file.encoding.pkg"), u"sun.io");
    EXPECT_EQ(p.getProperty(u"Java.home"), std::nullopt);  // keys are case-sensitive
}

void setEnv(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    // The last argument makes setenv replace a value that is already there.
    setenv(name, value, 1);
#endif
}

void unsetEnv(const char* name) {
#ifdef _WIN32
    // On Windows, setting an empty value removes the variable.
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

TEST(RuntimeProperties, ClassPathFromEnvironment) {
    const std::string s = RuntimeProperties::fileSeparator(),
                      p = RuntimeProperties::pathSeparator();
    const std::string cp = std::string("a") + p + "b";
    setEnv("CLASSPATH", cp.c_str());
    setEnv("JAVA_HOME", "JH");
    // With / and : as separators this is a:b:JH/classes:JH/lib/classes.zip, the user's entries
    // first.
    EXPECT_EQ(RuntimeProperties::systemProperty(u"java.class.path"),
              cp + p + "JH" + s + "classes" + p + "JH" + s + "lib" + s + "classes.zip");
    EXPECT_EQ(RuntimeProperties::systemProperty(u"java.home"), "JH");
    unsetEnv("CLASSPATH");
    unsetEnv("JAVA_HOME");
    // With both variables unset, the path starts with "." and the home falls back to a java folder
    // at the root.
    const std::string h = s + "java";
    EXPECT_EQ(RuntimeProperties::systemProperty(u"java.class.path"),
              "." + p + h + s + "classes" + p + h + s + "lib" + s + "classes.zip");
    EXPECT_EQ(RuntimeProperties::systemProperty(u"java.home"), h);
#ifndef _WIN32
    // Set but empty is not unset (the C runtime of Win32 cannot hold an empty variable).
    setEnv("JAVA_HOME", "");
    EXPECT_EQ(RuntimeProperties::systemProperty(u"java.home"), "");
    unsetEnv("JAVA_HOME");
#endif
}

TEST(RuntimeProperties, PravonixHomeFromEnvironmentOrProgramPath) {
    setEnv("PRAVONIX_HOME", "PH");
    EXPECT_EQ(RuntimeProperties::systemProperty(u"pravonix.home"), "PH");
    unsetEnv("PRAVONIX_HOME");
    // Without the variable the value equals productHome(), which is checked only for being
    // non-empty, not against a fixed path.
    EXPECT_EQ(RuntimeProperties::systemProperty(u"pravonix.home"),
              RuntimeProperties::productHome());
    EXPECT_FALSE(RuntimeProperties::productHome().empty());
}

TEST(RuntimeProperties, ProductHomeIsTwoLevelsUp) {
    const std::string s = RuntimeProperties::fileSeparator();
    const std::string fallback = s + "pravonix";
    // Dropping the last two parts turns /opt/pv/bin/kavo into /opt/pv. The fallback applies when
    // there are too few parts, or when nothing would remain, as with /bin/kavo.
    struct Case {
        std::string path;
        std::string home;
    } cases[] = {
        {"C:" + s + "X" + s + "bin" + s + "kavo.exe", "C:" + s + "X"},
        {"C:" + s + "kavo.exe", fallback},
        {"kavo.exe", fallback},
        {"", fallback},
        {s + "opt" + s + "pv" + s + "bin" + s + "kavo", s + "opt" + s + "pv"},
        {s + "bin" + s + "kavo", fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RuntimeProperties::productHomeOf(c.path), c.home) << c.path;
}

}  // namespace
}  // namespace kavo
