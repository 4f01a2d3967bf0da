// Opening a player's files without surprises: a FIFO, a device or a folder
// can stand where a picture or a map belongs, and opening a FIFO waits for
// its other end, which nobody opens.
#pragma once

#include <cstdio>

enum class OpenRefusal {
    none,
    cannotOpen, // open() failed: errno says why
    folder,
    notRegular, // a FIFO, a device, a socket
};

// Opens `path` with `flags` (O_RDONLY, O_WRONLY, ...) without ever waiting on
// what stands there, and returns the descriptor, with blocking reads and
// writes, only when it is a regular file. Otherwise returns -1 and says why
// in `refusal`. Symbolic links are followed.
int openRegularFile(const char* path, int flags, OpenRefusal& refusal);

// The same for reading, as a stream; null when refused.
std::FILE* openRegularFileToRead(const char* path, OpenRefusal& refusal);
