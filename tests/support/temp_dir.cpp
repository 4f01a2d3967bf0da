/*
 * Scratch folders, whole-file reads and writes, and a forked trial of a writer under a file size
 * limit.
 */
#include "support/temp_dir.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cubeshore-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards pattern holds the real folder name.
    if (!mkdtemp(&pattern[0]))
        std::abort();
    root = pattern;
}

TempDir::~TempDir() {
    // With an error code, remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing first lets a failed final flush count in the result.
    out.close();
    return bool(out);
}

bool killedWritingPast(std::size_t limit, const std::function<void()>& write) {
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t child = ::fork();
    if (child == 0) {
        // Set after the fork, so the parent keeps its own limits.
        const rlimit small{limit, limit}, noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_FSIZE, &small);
        // If this returns, _exit ends the child without running the parent's exit handlers, and
        // the result is false.
        write();
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}
