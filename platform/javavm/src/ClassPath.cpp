// The class path: the core library archive first, then folders and zip or jar archives.
#include <fstream>
#include <iterator>
#include <memory>

#include "Vm.h"
#include "ZipArchive.h"

namespace vm {
namespace {
struct PathEntry {
    std::string folder;                       // empty for an archive
    std::unique_ptr<javavm::ZipArchive> zip;  // null for a folder
};
// Search order is insertion order and the first hit wins, so a class in the core archive hides one
// of the same name on the user path.
std::vector<PathEntry> entries;

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file is not an error here; bad() tells only of a failed read.
    return !in.bad();
}

bool isArchive(const std::string& p) {
    if (p.size() < 4) return false;
    std::string ext = p.substr(p.size() - 4);
    for (char& c : ext) c = char(tolower(c));
    return ext == ".zip" || ext == ".jar";
}

// An archive that cannot be read or opened is dropped without a report; a folder is taken
// unchecked.
void addEntry(const std::string& p) {
    if (p.empty()) return;
    PathEntry e;
    if (isArchive(p)) {
        std::vector<uint8_t> bytes;
        if (!readFile(p, bytes)) return;
        e.zip = std::make_unique<javavm::ZipArchive>(std::move(bytes));
        if (!e.zip->open()) return;
    } else {
        e.folder = p;
        if (e.folder.back() != '\\' && e.folder.back() != '/') e.folder += '\\';
    }
    entries.push_back(std::move(e));
}
}  // namespace

bool InitClassPath(const std::string& coreArchive, const std::string& userPath) {
    addEntry(coreArchive);
    if (entries.empty()) return false;
    size_t start = 0;
    // The <= lets the last part through even when it is empty, and addEntry skips empty parts:
    // "a;;b" adds a and b. After the last part start is size + 1, which ends the loop.
    while (start <= userPath.size()) {
        size_t end = userPath.find(';', start);
        if (end == std::string::npos) end = userPath.size();
        addEntry(userPath.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

bool ReadClassBytes(const std::string& name, std::vector<uint8_t>& out) {
    std::string file = name + ".class";
    for (PathEntry& e : entries) {
        if (e.zip) {
            if (e.zip->read(file, out)) return true;
        } else {
            // Archive lookups keep the forward slashes; only the file path gets backslashes.
            std::string path = e.folder + file;
            for (char& c : path)
                if (c == '/') c = '\\';
            if (readFile(path, out)) return true;
        }
    }
    return false;
}

}  // namespace vm
