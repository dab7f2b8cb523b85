// Test program started as the removal command: writes its module path, its command line and
// whether the product key still exists into the file named by its last argument.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    char module[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    HKEY key;
    bool present = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tessaly\\Tarnwell", 0, KEY_READ,
                                 &key) == ERROR_SUCCESS;
    if (present) RegCloseKey(key);
    // Written under another name and renamed, so a reader never sees half a file.
    char partial[MAX_PATH + 8];
    std::snprintf(partial, sizeof partial, "%s.part", argv[argc - 1]);
    FILE* file = std::fopen(partial, "wb");
    if (!file) return 3;
    std::fprintf(file, "module=%s\ncommand=%s\nproduct=%s\n", module, GetCommandLineA(),
                 present ? "present" : "absent");
    std::fclose(file);
    return MoveFileA(partial, argv[argc - 1]) ? 0 : 4;
}
