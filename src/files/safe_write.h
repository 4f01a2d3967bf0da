// Writing a player's file so that nothing is lost whatever happens on the
// way: a new file beside the old one, synced and renamed into place only
// once complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/free_name.h"

// The file a write to `path` should replace: the end of any chain of
// symbolic links at `path`, so that a link stays a link and its target gets
// the new bytes. `path` itself when it is no link.
std::string followLinks(const std::string& path);

// What becomes of the file a write replaces: with `nameFor` set, it is first
// given the first free of its names (Aside::secondName), so that the rename
// cannot lose it.
struct KeepAside {
    NameFor nameFor;            // empty: the old file is not kept
    std::string keptAs;         // set once it has its name
    bool nothingToKeep = false; // no file was at the path
};

// Puts `bytes` at `path` (links are not followed: see followLinks) so that
// `path` holds either its old contents or all of the new ones, never a mix.
// An existing file keeps its mode, and its owner where the process may set
// it; one that cannot be opened for writing (read-only, immutable, a folder,
// a FIFO, a device) is not replaced behind its owner's back. False, with
// errno set, when the file could not be written (or the old one not kept
// as `keep` asks); the old file is then untouched. Prints nothing.
//
// With `held` given, the new file comes with an advisory write lock (an
// fcntl open-file-description lock, F_OFD_SETLK) on all of it, taken before
// it had its name, and stays open: *held is its descriptor, for the caller
// to close when it lets the file go. So a file found at `path` unlocked has
// no writer left (on a file system without such locks it is not locked).
bool replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes, KeepAside* keep = nullptr,
                 int* held = nullptr);
// Whether the file at `path` is held by a writer (see replaceFile) that is
// still running, in any process, PID namespace or machine the lock reaches.
bool heldByAWriter(const std::string& path);

// Why a write failed with `error` (replaceFile's errno), in a player's
// words: "the disk is full", "the disk is read-only", ...
std::string whyNotWritten(int error);

// The same through any links at `path` (unless `throughLinks` is false: a
// link is then replaced), keeping nothing aside.
bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, bool throughLinks = true);

// Removes the temporary files beside `path` that provably belong to no
// living write: those of a writer that died, or whose folder became
// read-only before its temporary could be renamed or removed. A write still
// in progress holds its file and keeps it.
void removeStaleTemporaries(const std::string& path);
