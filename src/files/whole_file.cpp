/*
 * Loads a file into a byte vector in two layers. readWholeFile opens the path and sorts what can
 * go wrong into missing or refused, with the reason handed out through `why`; readWholeStream
 * sizes the vector from fstat and fills it in one fread. The stream is closed before the outcome
 * is looked at, so success and failure both release it.
 */
#include "files/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "files/regular_file.h"

const char* readWholeStream(std::FILE* stream, std::vector<std::uint8_t>& bytes, std::size_t most, LongerFile longer) {
    struct stat info {};
    if (::fstat(::fileno(stream), &info) != 0)
        return "cannot be read";
    const std::size_t size = std::size_t(info.st_size);
    if (size > most && longer == LongerFile::refuse)
        return "file is too large";
    bytes.resize(std::min(size, most));
    // A file that shrank after fstat comes up short and counts as unreadable, with `bytes` already
    // resized; an empty file reads 0 of 0 and succeeds.
    return std::fread(bytes.data(), 1, bytes.size(), stream) == bytes.size() ? nullptr : "cannot be read";
}

FileRead readWholeFile(const char* path, std::vector<std::uint8_t>& bytes, std::string* why) {
    const auto refuse = [&](std::string reason) {
        if (why)
            *why = std::move(reason);
        return FileRead::refused;
    };
    OpenRefusal refusal = OpenRefusal::none;
    FILE* in = openRegularFileToRead(path, refusal);
    if (refusal == OpenRefusal::folder)
        return refuse("is a folder, not a file");
    if (refusal == OpenRefusal::notRegular)
        return refuse("is not a regular file");
    if (!in) {
        if (errno == ENOENT)
            return FileRead::missing;
        return refuse(std::string("cannot be opened: ") + std::strerror(errno));
    }
    // The largest map an editor writes is 32 bits per pixel, about 8 MB;
    // a longer file is read only that far, with room for odd headers.
    constexpr std::size_t mostBytes = 32u << 20;
    const char* failed = readWholeStream(in, bytes, mostBytes, LongerFile::cut);
    std::fclose(in);
    return failed ? refuse(failed) : FileRead::read;
}
