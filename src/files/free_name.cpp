#include "files/free_name.h"

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

std::string taggedName(const std::string& path, const std::string& tag) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        dot = path.size();
    return path.substr(0, dot) + tag + path.substr(dot);
}

std::string keepUnderFreeName(const std::string& path, const NameFor& nameFor, Aside how) {
    for (int number = 1; number <= lastFreeNameNumber; ++number) {
        const std::string kept = nameFor(number);
        if (how == Aside::secondName) {
            if (::link(path.c_str(), kept.c_str()) == 0)
                return kept;
            if (errno == EEXIST)
                continue;
            // A filesystem without hard links: move it instead, still never over another file.
        }
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0)
            return kept;
        if (errno != EEXIST)
            return "";
    }
    return "";
}

std::string firstFreeName(const NameFor& nameFor) {
    struct stat info {};
    for (int number = 1; number <= lastFreeNameNumber; ++number)
        if (::lstat(nameFor(number).c_str(), &info) != 0)
            return nameFor(number);
    return nameFor(1);
}
