// A fresh scratch folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return root; }
    std::string file(const std::string& name) const { return root + "/" + name; }

private:
    std::string root;
};

// The whole contents of a file; empty when it cannot be read.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// Replaces the file's contents; false when it cannot be written whole.
bool writeFile(const std::string& path, const std::string& bytes);

// Runs `write` in a child process that may write files of `limit` bytes at
// most and leaves no core file: whether the system killed it (SIGXFSZ) for
// writing past that, as it would a writer cut off half-way.
bool killedWritingPast(std::size_t limit, const std::function<void()>& write);
