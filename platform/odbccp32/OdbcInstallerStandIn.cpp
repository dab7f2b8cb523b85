// Stand-in ODBC installer: SQLInstallODBC appends its arguments to the file named by the
// environment variable ODBCCP32_STANDIN_LOG and answers TRUE, or FALSE when
// ODBCCP32_STANDIN_FAIL is set.
#include <windows.h>

#include <cstdio>

namespace {

bool environmentValue(const char* name, char* value, DWORD size) {
    DWORD length = GetEnvironmentVariableA(name, value, size);
    return length > 0 && length < size;
}

}  // namespace

// Log lines: "parent=set" or "parent=none", "inf=<path>", "source=<path>" or "source=none",
// then "driver=<description>" for each entry of the double-NUL-ended list.
extern "C" BOOL WINAPI SQLInstallODBC(HWND parent, LPCSTR infFile, LPCSTR sourcePath,
                                      LPCSTR drivers) {
    char logPath[MAX_PATH];
    if (environmentValue("ODBCCP32_STANDIN_LOG", logPath, sizeof logPath)) {
        if (FILE* log = std::fopen(logPath, "ab")) {
            std::fprintf(log, "parent=%s\n", parent ? "set" : "none");
            std::fprintf(log, "inf=%s\n", infFile ? infFile : "(null)");
            std::fprintf(log, "source=%s\n", sourcePath ? sourcePath : "none");
            for (const char* entry = drivers; entry && *entry; entry += lstrlenA(entry) + 1)
                std::fprintf(log, "driver=%s\n", entry);
            std::fclose(log);
        }
    }
    char unused[64];
    return environmentValue("ODBCCP32_STANDIN_FAIL", unused, sizeof unused) ? FALSE : TRUE;
}
