// The Java launcher's command line.
#include "JavaLaunchLine.h"

#include <algorithm>

#include "ClassFileInfo.h"
#include "JavaSymbols.h"

namespace dbk {

// Turns a target path, an argument text and an option text into one command line, choosing the
// form by the path's extension. buildJavaLaunchLine resets its answer, picks a page or a class
// name, passes that one text through quoteLaunchArgument and gives the words to joinLaunchWords.
// The option and argument texts go in as they are, so they may hold several words. An empty one
// still brings its separating blank.
std::string joinLaunchWords(const std::vector<std::string>& words) {
    std::string line;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i) line += ' ';
        line += words[i];
    }
    return line;
}

std::string quoteLaunchArgument(const std::string& arg) {
    bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
    if (!quote && arg.find('"') == std::string::npos) return arg;
    std::string q = quote ? "\"" : "";
    // Backslashes are held back until the next character shows whether they precede a quote. For
    // a\"b the one pending backslash becomes three before the quote; before an ordinary character
    // the count is written unchanged.
    size_t slashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        if (c == '"') {
            q.append(slashes * 2 + 1, '\\');
            q += '"';
        } else {
            q.append(slashes, '\\');
            q += c;
        }
        slashes = 0;
    }
    // Trailing backslashes are doubled only when a closing quote follows, or they would escape it:
    // "a b\" as an argument is written with two backslashes before that quote.
    q.append(quote ? slashes * 2 : slashes, '\\');
    if (quote) q += '"';
    return q;
}

bool buildJavaLaunchLine(const std::string& path, const std::string& args,
                         const std::string& option,
                         const std::function<bool(const std::string&, std::string&)>& fullPath,
                         JavaLaunch& out) {
    out = JavaLaunch();
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    if (equalsNoCase(ext, "html") || equalsNoCase(ext, "htm")) {
        std::string full, page;
        page = fullPath && fullPath(path, full) ? "File:\\\\\\" + full : path;
        out.applet = true;
        out.mainFlag = true;
        out.line = joinLaunchWords(
            {option, "sun.applet.AppletViewer", quoteLaunchArgument(page), args});
        return true;
    }
    if (!equalsNoCase(ext, "class")) return false;
    ClassFileInfo info;
    if (info.read(path.c_str()) && info.className()) {
        out.mainFlag = info.hasMethod("main") != 0;
        out.mainClassName = info.className();
        // Class files separate packages with slashes, while the launcher takes dots.
        std::replace(out.mainClassName.begin(), out.mainClassName.end(), '/', '.');
    } else {
        // Without a readable class file the name comes from the path, and mainFlag stays false
        // from the reset above.
        size_t slash = path.find_last_of('\\');
        std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        size_t d = base.rfind('.');
        out.mainClassName = d == std::string::npos ? base : base.substr(0, d);
    }
    // A name beginning with "-" would reach the virtual machine as one of its options.
    if (!out.mainClassName.empty() && out.mainClassName[0] == '-') out.mainFlag = false;
    out.line = joinLaunchWords({option, quoteLaunchArgument(out.mainClassName), args});
    return true;
}

}  // namespace dbk
