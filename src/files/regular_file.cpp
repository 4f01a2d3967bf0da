/*
 * Opens a path without waiting, then checks what was opened through the descriptor itself, so a
 * name replaced in between cannot mislead the check. The stream version wraps the descriptor
 * version.
 */
#include "files/regular_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int openRegularFile(const char* path, int flags, OpenRefusal& refusal) {
    // O_NONBLOCK makes open() return at once on a FIFO (or fail, for writing
    // with no reader) instead of waiting for the other end.
    const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        refusal = errno == EISDIR  ? OpenRefusal::folder
                  : errno == ENXIO ? OpenRefusal::notRegular
                                   : OpenRefusal::cannotOpen;
        return -1;
    }
    struct stat info {};
    // The first failing test decides. Blocking mode is restored last, once the file is known to be
    // regular, and the other status flags are kept.
    refusal = ::fstat(fd, &info) != 0                                         ? OpenRefusal::cannotOpen
              : S_ISDIR(info.st_mode)                                         ? OpenRefusal::folder
              : !S_ISREG(info.st_mode)                                        ? OpenRefusal::notRegular
              : ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ? OpenRefusal::cannotOpen
                                                                              : OpenRefusal::none;
    if (refusal == OpenRefusal::none)
        return fd;
    // close() may overwrite errno, which the caller reads after cannotOpen.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

std::FILE* openRegularFileToRead(const char* path, OpenRefusal& refusal) {
    const int fd = openRegularFile(path, O_RDONLY, refusal);
    std::FILE* stream = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    // A failed fdopen() leaves the descriptor open; after success the stream owns it.
    if (fd >= 0 && !stream) {
        refusal = OpenRefusal::cannotOpen;
        ::close(fd);
    }
    return stream;
}
