// The command line with which the kernel starts the Java launcher for a class or a page.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace dbk {

// What the launch of a Java target knows: the launch line, the main class's name, and whether
// the start may go on (a main method, and a class name that the virtual machine cannot take for
// one of its options).
struct JavaLaunch {
    bool applet = false;
    bool mainFlag = false;
    std::string mainClassName;  // "." separators, or the file's base name
    std::string line;
};

// Joins texts with exactly one blank between neighbours (an empty text keeps its blanks).
std::string joinLaunchWords(const std::vector<std::string>& words);

// One argument written so that the run-time library's start-up splits it back whole: quoted
// when it holds a blank or a tab or is empty; a quote escaped with a backslash, the backslashes
// before it (and before a closing quote) doubled.
std::string quoteLaunchArgument(const std::string& arg);

// Builds the launch of target path P with the IDE's argument text and the kernel's launcher
// option text; false when P is no Java target (extension class, html or htm in any case).
// fullPath gives a page's full path (false when it cannot).
bool buildJavaLaunchLine(const std::string& path, const std::string& args,
                         const std::string& option,
                         const std::function<bool(const std::string&, std::string&)>& fullPath,
                         JavaLaunch& out);

}  // namespace dbk
