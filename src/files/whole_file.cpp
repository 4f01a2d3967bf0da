#include "files/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "files/regular_file.h"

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
    bool ok = false;
    struct stat info {};
    if (::fstat(::fileno(in), &info) == 0) {
        // The largest map an editor writes is 32 bits per pixel, about 8 MB;
        // a longer file is read only that far, with room for odd headers.
        constexpr std::size_t mostBytes = 32u << 20;
        bytes.resize(std::min(std::size_t(info.st_size), mostBytes));
        ok = std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
    }
    std::fclose(in);
    return ok ? FileRead::read : refuse("cannot be read");
}
