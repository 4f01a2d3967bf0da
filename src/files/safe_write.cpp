#include "files/safe_write.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/regular_file.h"

namespace {

// Writes all of `bytes`, retrying short writes.
bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The mode a new file gets from the process's umask, as fopen would give it.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A write to "<file>" writes "<file>.saving-" and six letters and digits
// that spell its temporary's device and inode numbers, and holds an flock on
// the temporary from before the name exists until it is renamed over the
// file. So a file of that name which nobody has locked is the remains of a
// write whose process died: proof that it is stale. A player's own file
// named "map.bmp.saving-backup" does not spell its inode, and a write still
// under way in another game is locked: neither is ever removed.
constexpr const char* temporaryInfix = ".saving-";
constexpr std::size_t tagLength = 6; // as many characters as mkstemp's

std::string inodeTag(const struct stat& info) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::uint64_t mix = std::uint64_t(info.st_ino) ^ (std::uint64_t(info.st_dev) * 0x9E3779B97F4A7C15u);
    mix = (mix ^ (mix >> 30)) * 0xBF58476D1CE4E5B9u; // splitmix64's finaliser: every bit moves every letter
    mix = (mix ^ (mix >> 27)) * 0x94D049BB133111EBu;
    mix ^= mix >> 31;
    std::string tag;
    for (std::size_t i = 0; i < tagLength; ++i, mix /= 62)
        tag += digits[mix % 62];
    return tag;
}

} // namespace

void removeStaleTemporaries(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + temporaryInfix;
    DIR* entries = ::opendir(folderOf(path).c_str());
    if (!entries)
        return;
    const int folder = ::dirfd(entries);
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + tagLength || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue; // another user's, or gone already
        // Its own inode's name, no writer's lock on it, and still the file at that name.
        struct stat opened {
        }, named{};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            name.compare(prefix.size(), tagLength, inodeTag(opened)) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev)
            ::unlinkat(folder, name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(entries);
}

namespace {

// A locked, empty file beside `path` under its inode's name (see above), or
// fd -1. Where the filesystem can (O_TMPFILE) the file is born nameless, so
// that no other process sees it before it is locked and named.
struct Temporary {
    int fd = -1;
    std::string name;
};

Temporary createTemporary(const std::string& path) {
    Temporary made;
    const int nameless = ::open(folderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    struct stat info {};
    if (nameless >= 0 && ::flock(nameless, LOCK_EX) == 0 && ::fstat(nameless, &info) == 0) {
        const std::string name = path + temporaryInfix + inodeTag(info);
        const std::string self = "/proc/self/fd/" + std::to_string(nameless);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            made.fd = nameless;
            made.name = name;
            return made;
        }
    }
    if (nameless >= 0)
        ::close(nameless);
    // No nameless files here: a named one, locked, then renamed after its
    // inode. A kill in between leaves a name that no clean-up may remove.
    std::string random = path + temporaryInfix + std::string(tagLength, 'X');
    made.fd = ::mkstemp(&random[0]);
    if (made.fd < 0)
        return made;
    made.name = random;
    if (::flock(made.fd, LOCK_EX) == 0 && ::fstat(made.fd, &info) == 0) {
        const std::string name = path + temporaryInfix + inodeTag(info);
        if (::renameat2(AT_FDCWD, random.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
            made.name = name;
    }
    return made;
}

} // namespace

namespace {

// A write lock on all of the file, as replaceFile's `held` takes it.
struct flock wholeFileLock() {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return lock;
}

} // namespace

bool heldByAWriter(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock = wholeFileLock();
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

bool replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes, KeepAside* keep, int* held) {
    mode_t mode = newFileMode();
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists) {
        OpenRefusal refusal = OpenRefusal::none;
        const int probe = openRegularFile(path.c_str(), O_WRONLY, refusal);
        if (probe < 0) {
            if (refusal != OpenRefusal::cannotOpen)
                errno = refusal == OpenRefusal::folder ? EISDIR : ENXIO;
            return false;
        }
        ::close(probe);
        mode = existing.st_mode & 07777;
    } else if (keep) {
        keep->nothingToKeep = true;
    }
    const bool keeping = exists && keep && keep->nameFor;

    const Temporary temporary = createTemporary(path);
    const int fd = temporary.fd;
    if (fd < 0)
        return false;
    // Only a privileged writer may give the file to another owner; a member of
    // the file's group may still give it that group, so that the group's
    // players, its owner among them, can open the world they share.
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
        ::fchown(fd, existing.st_uid, existing.st_gid) != 0)
        (void)!::fchown(fd, uid_t(-1), existing.st_gid); // else the writer's group
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (ok && held) {
        struct flock lock = wholeFileLock();
        // A file system without such locks still takes the file, unlocked.
        ok = ::fcntl(fd, F_OFD_SETLK, &lock) == 0 || errno == EINVAL || errno == ENOLCK || errno == EOPNOTSUPP ||
             errno == ENOSYS;
    }
    if (ok && keeping) {
        keep->keptAs = keepUnderFreeName(path, keep->nameFor, Aside::secondName);
        ok = !keep->keptAs.empty();
    }
    // Closing the file gives up its lock, so it closes only once renamed.
    ok = ok && ::rename(temporary.name.c_str(), path.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlink(temporary.name.c_str());
        ::close(fd);
        errno = error;
        return false;
    }
    if (held)
        *held = fd;
    else
        ::close(fd); // the bytes are synced already: closing has nothing left to report
    // Make the rename itself durable; the new file is in place either way.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    removeStaleTemporaries(path);
    return true;
}

std::string whyNotWritten(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EFBIG:
        return "the file is too large for this disk";
    case EROFS:
        return "the disk is read-only";
    case EACCES:
    case EPERM:
        return "not permitted (read-only, or another user's)";
    case EISDIR:
        return "it is a folder, not a file";
    case ENXIO:
    case ENODEV:
        return "it is not a file (a device, a pipe or a socket)";
    case ENOENT:
    case ENOTDIR:
        return "its folder is gone";
    case EIO:
        return "the disk could not be written (it may have been removed)";
    default:
        return std::strerror(error);
    }
}

bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, bool throughLinks) {
    return replaceFile(throughLinks ? followLinks(path) : path, bytes);
}

std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::vector<char> target(PATH_MAX);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || std::size_t(length) >= target.size())
            return current;
        const std::string next(target.data(), std::size_t(length));
        current = next[0] == '/' || current.find('/') == std::string::npos ? next : folderOf(current) + "/" + next;
    }
    return current;
}
