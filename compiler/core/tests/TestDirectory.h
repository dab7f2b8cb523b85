// TestDirectory: a fresh scratch directory for one test, removed with everything in it afterwards.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <process.h>
#define KAVO_TEST_PID _getpid()
#else
#include <unistd.h>
#define KAVO_TEST_PID getpid()
#endif

namespace kavo::test {

class TestDirectory {
  public:
    TestDirectory() {
        static std::atomic<int> counter{0};
        path = (std::filesystem::temp_directory_path() /
                ("kavo-stores-" + std::to_string(KAVO_TEST_PID) + "-" + std::to_string(counter++)))
                   .string();
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TestDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // Writes a file under the directory and answers its full path.
    std::string write(const std::string& relative, const std::string& content) const {
        std::filesystem::path p = std::filesystem::path(path) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    std::string file(const std::string& relative) const {
        return (std::filesystem::path(path) / relative).string();
    }

    std::string path;
};

}  // namespace kavo::test
