// Reading a player's file whole, before anything is made of it: a short or
// unreadable file must leave what it would have replaced as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// What a read does with a file longer than it takes: reads that far, or refuses it.
enum class LongerFile { cut, refuse };
// Reads all of the open `stream`, from where it stands, into `bytes`: as far
// as `most` bytes (see LongerFile). Null when read; else why, in a few words
// ("cannot be read", "file is too large").
const char* readWholeStream(std::FILE* stream, std::vector<std::uint8_t>& bytes, std::size_t most, LongerFile longer);

enum class FileRead { read, missing, refused };
// Reads all of the regular file at `path` (links followed) into `bytes`, as
// far as the largest map an editor writes and some; never waits on a FIFO.
// When refused, *why says why in one line.
FileRead readWholeFile(const char* path, std::vector<std::uint8_t>& bytes, std::string* why = nullptr);
