// Runs a Windows program as the setup engine would and answers its message boxes and dialogs.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace setuptest {

// A message box or dialog (window class "#32770") that the program showed.
struct BoxSeen {
    std::string caption;
    std::string text;  // the text of the box's message control
};

struct RunResult {
    DWORD exitCode = 0;
    bool timedOut = false;
    std::vector<BoxSeen> boxes;
};

struct RunOptions {
    std::string currentDirectory;                    // empty: the test's own
    std::map<std::string, std::string> environment;  // added to (or replacing) the test's own
    std::vector<int> buttons;                        // pressed in turn; IDOK when they run out
};

// Starts commandLine, and while it runs finds each visible "#32770" window of its process, reads
// its caption and text and presses the next button; ends it after 30 seconds.
RunResult runProgram(const std::string& commandLine, const RunOptions& options = {});

// A build-tree path as Wine sees it (drive Z: is the Unix root).
std::string winePath(const std::string& unixPath);

// A fresh empty folder under the temporary folder, ending in a backslash; the same name in
// each run, so runs do not pile up folders.
std::string scratchFolder(const std::string& name);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

}  // namespace setuptest
