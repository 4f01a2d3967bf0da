// Keeping a file aside under a name no file has: "map.unloadable.bmp", then
// "map.unloadable-2.bmp" and on, never over a file that is there.
#pragma once

#include <functional>
#include <string>

// `path` with `tag` put before the extension of its file name:
// ("map.bmp", ".unloadable") -> "map.unloadable.bmp".
std::string taggedName(const std::string& path, const std::string& tag);

// The names to try, nameFor(1), nameFor(2), ..., up to the last.
using NameFor = std::function<std::string(int number)>;
constexpr int lastFreeNameNumber = 9999;

// How a file is kept: `secondName` gives it one more name, so that it
// survives its own name being replaced (on a file system without hard links
// a whole copy, synced, takes the new name instead); `moved` takes it away
// from its name (without no-replace renames, the new name is first taken by
// an empty file of its own, O_EXCL, which the rename replaces).
enum class Aside { secondName, moved };

// Gives the file at `path` the first of nameFor's names that no file has,
// and returns that name; "" when it could not be given one.
std::string keepUnderFreeName(const std::string& path, const NameFor& nameFor, Aside how);

// The first of nameFor's names that no file (nor link) has now: the one
// keepUnderFreeName would pick. nameFor(1) when all are taken.
std::string firstFreeName(const NameFor& nameFor);
