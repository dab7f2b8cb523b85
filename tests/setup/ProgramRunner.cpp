// Runs a Windows program as the setup engine would and answers its message boxes and dialogs.
#include "ProgramRunner.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>

namespace setuptest {

namespace {

// Starts a program and plays the user for it until it ends. runProgram wakes every 20 ms, lists
// the visible dialogs of the process through collectBox, records caption and text of each new one
// and presses a button in it. A program that runs longer than kTimeoutMs is ended and reported as
// timed out. The other functions prepare and read the files that tests exchange with such
// programs.
constexpr DWORD kTimeoutMs = 30000;
constexpr int kMessageTextId = 0xFFFF;  // the message control of a message box

// Travels through EnumWindows as its LPARAM: processId goes in, and the matching windows come back
// in found.
struct FindBoxes {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK collectBox(HWND window, LPARAM param) {
    auto* find = reinterpret_cast<FindBoxes*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    // "#32770" is the system's window class for dialogs, which message boxes use too. Windows of
    // other processes are left alone.
    if (owner == find->processId && std::string(className) == "#32770" && IsWindowVisible(window))
        find->found.push_back(window);
    return TRUE;
}

std::string windowText(HWND window) {
    char text[4096] = "";
    // A dialog without the message control gives a null window here and so an empty text.
    if (window) GetWindowTextA(window, text, sizeof text);
    return text;
}

// The environment block of this process with the given variables set.
std::vector<char> environmentBlock(const std::map<std::string, std::string>& changes) {
    std::map<std::string, std::string> variables;
    char* block = GetEnvironmentStringsA();
    // The block is a row of NUL-ended entries closed by an empty one, which ends the loop.
    for (const char* entry = block; *entry; entry += std::strlen(entry) + 1) {
        std::string text = entry;
        // The search starts at 1 because Windows keeps entries whose name begins with an equals
        // sign: "=C:=C:\dir" splits into "=C:" and "C:\dir".
        std::size_t equals = text.find('=', 1);
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    FreeEnvironmentStringsA(block);
    for (const auto& [name, value] : changes) variables[name] = value;
    std::vector<char> result;
    for (const auto& [name, value] : variables) {
        std::string entry = name + "=" + value;
        result.insert(result.end(), entry.begin(), entry.end());
        result.push_back('\0');
    }
    result.push_back('\0');
    return result;
}

// Deletes a folder with everything in it (path ends in a backslash).
void removeFolder(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = entry.cFileName;
            // In a do-while loop, continue goes on to the FindNextFileA test, so the search still
            // advances. Without this line the function would call itself on the same folder
            // endlessly.
            if (name == "." || name == "..") continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeFolder(folder + name + "\\");
            else
                DeleteFileA((folder + name).c_str());
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    // Works only on an empty folder, hence the deletions before it. For a folder that doesn't
    // exist it merely fails, and the result is ignored.
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

RunResult runProgram(const std::string& commandLine, const RunOptions& options) {
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    std::vector<char> environment;
    // Without changes the block stays empty and a null pointer is passed, so the program inherits
    // this process's environment.
    if (!options.environment.empty()) environment = environmentBlock(options.environment);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(
            nullptr, line.data(), nullptr, nullptr, FALSE, 0,
            environment.empty() ? nullptr : environment.data(),
            options.currentDirectory.empty() ? nullptr : options.currentDirectory.c_str(), &startup,
            &process))
        throw std::runtime_error("cannot start " + commandLine);

    RunResult result;
    std::set<HWND> answered;
    std::size_t nextButton = 0;
    DWORD started = GetTickCount();
    while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
        // The unsigned difference stays right even when the tick count wraps round to 0 during the
        // run.
        if (GetTickCount() - started > kTimeoutMs) {
            TerminateProcess(process.hProcess, 0xDEAD);
            // Termination is not immediate; the wait makes sure that the exit code read below is
            // the final 0xDEAD.
            WaitForSingleObject(process.hProcess, INFINITE);
            result.timedOut = true;
            break;
        }
        FindBoxes find{process.dwProcessId, {}};
        EnumWindows(collectBox, reinterpret_cast<LPARAM>(&find));
        for (HWND box : find.found) {
            // A box can still be visible at the next look, so each handle is recorded and answered
            // just once.
            if (!answered.insert(box).second) continue;
            result.boxes.push_back({windowText(box), windowText(GetDlgItem(box, kMessageTextId))});
            // The buttons are used up in the order in which boxes appear; after the last one,
            // further boxes get OK. With one entry, IDNO, the first box gets No and the second OK.
            int button = nextButton < options.buttons.size() ? options.buttons[nextButton++] : IDOK;
            // Posted, so this loop doesn't wait for the program to handle the click and the
            // timeout keeps working.
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
        }
        // A window handle may be reused once its box is gone.
        for (auto it = answered.begin(); it != answered.end();)
            it = IsWindow(*it) ? std::next(it) : answered.erase(it);
    }
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

// Wine shows the Unix root as drive Z: by default, so "/opt/a.exe" becomes "Z:\opt\a.exe".
std::string winePath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string scratchFolder(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Keeps folders apart within one run. The next run starts at 1 again and can meet old folders,
    // so the folder is emptied first.
    static int counter = 0;
    std::string folder =
        std::string(temp) + "setup-test-" + std::to_string(++counter) + "-" + name + "\\";
    removeFolder(folder);  // left by an earlier run
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// A file that can't be opened reads as empty, whereas writeFile throws.
std::string readFile(const std::string& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
        std::fclose(file);
    }
    return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

bool fileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace setuptest
