// Reading a player's file whole, before anything is made of it: a short or
// unreadable file must leave what it would have replaced as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class FileRead { read, missing, refused };
// Reads all of the regular file at `path` (links followed) into `bytes`, as
// far as the largest map an editor writes and some; never waits on a FIFO.
// When refused, *why says why in one line.
FileRead readWholeFile(const char* path, std::vector<std::uint8_t>& bytes, std::string* why = nullptr);
