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

namespace {

// What a file system without hard links or no-replace renames answers
// (exFAT and FAT through FUSE, some network shares).
bool refusedHere(int error) { return error == EINVAL || error == EPERM || error == ENOSYS || error == EOPNOTSUPP; }

// Copies all of the file at `from` into `to`, a new file (O_EXCL) of its
// mode, synced: EEXIST in errno when `to` is taken. False, with nothing
// left at `to`, when it could not be done.
bool copyUnderNewName(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    if (in < 0 || ::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = in < 0 ? errno : EINVAL;
        if (in >= 0)
            ::close(in);
        errno = error;
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 0777);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t at = 0; ok && at < got;) {
            const ssize_t put = ::write(out, buffer + at, std::size_t(got - at));
            if (put < 0 && errno == EINTR)
                continue;
            ok = put > 0;
            at += put > 0 ? put : 0;
        }
        if (!ok)
            break;
    }
    ok = ok && ::fsync(out) == 0;
    const int error = errno;
    ::close(in);
    ok = ::close(out) == 0 && ok;
    if (!ok) {
        ::unlink(to.c_str());
        errno = error;
    }
    return ok;
}

// Moves `from` to `to` where no-replace renames are refused: the name is
// first taken by a new empty file (O_EXCL), which the rename then replaces.
bool moveUnderNewName(const std::string& from, const std::string& to) {
    const int taken = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (taken < 0)
        return false;
    ::close(taken);
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    const int error = errno;
    ::unlink(to.c_str());
    errno = error;
    return false;
}

} // namespace

std::string keepUnderFreeName(const std::string& path, const NameFor& nameFor, Aside how) {
    for (int number = 1; number <= lastFreeNameNumber; ++number) {
        const std::string kept = nameFor(number);
        if (how == Aside::secondName) {
            if (::link(path.c_str(), kept.c_str()) == 0)
                return kept;
            if (errno == EEXIST)
                continue;
            // No hard links here: a whole copy, synced, under the new name.
            if (!refusedHere(errno))
                return "";
            if (copyUnderNewName(path, kept))
                return kept;
        } else {
            if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0)
                return kept;
            if (errno != EEXIST && refusedHere(errno) && moveUnderNewName(path, kept))
                return kept;
        }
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
