// Writes the recovery copy on a thread of its own: the frame that starts a
// write only copies the cells. No GL.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "recovery/origin.h"
#include "world/map_file.h"

// The copy this writer last wrote stays open with a lock on it (see
// replaceFile) until the writer lets it go: so a copy is of a running game
// exactly when copyOfARunningGame says so, whatever its process id.
//
// A write replaces only the file this writer itself last put at its path,
// or the one adopt() named: any other regular file found there (a copy the
// player renamed to that name, another game's) is first moved aside whole,
// under asideName (schedule.h), and reported by takeSetAside().
// Whether the copy at `path` is held by a game that still runs.
bool copyOfARunningGame(const std::string& path);

class RecoveryWriter {
public:
    struct SetAside {
        std::string keptAs;
        std::time_t written = 0; // when the file moved aside was last written
    };

    explicit RecoveryWriter(std::string path) : file(std::move(path)) {}
    ~RecoveryWriter(); // waits for a write under way
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    const std::string& path() const { return file; }
    // Only before the first write there.
    void setPath(std::string path);
    // The file now at the path is this game's to replace and remove (the
    // copy "Recover" played).
    void adopt();
    // The files that writes moved aside since the last call.
    std::vector<SetAside> takeSetAside();

    // The cells of the last write, handed back once (see KeptCells), or empty.
    MapCells takeCells();
    // Starts writing the copy of `cells` made from `origin` (origin.h) to the
    // path as a save writes (world/map_file.h); false, and nothing started,
    // while a write is under way.
    bool start(MapCells cells, const MapOrigin& origin);
    // The outcome of a write that has finished, once; nothing while one is
    // under way or when none finished since the last call.
    std::optional<bool> finished();
    bool writing();
    // Waits for a write under way; its outcome stays for finished().
    void wait();
    // The same on the calling thread, after any write under way.
    bool writeNow(const MapCells& cells, const MapOrigin& origin);
    // Whether the file at the path is still this writer's last write (or
    // the copy adopted): false once another file took its place.
    bool holdsOwn();
    // Removes the copy, after any write under way, whose outcome is dropped:
    // only this writer's own (see above); another file there stays. False
    // when the copy was there and could not be removed.
    bool remove();
    // Waits for a write under way and ends the thread; start() begins it anew.
    void stop();
    // Gives up the lock on the copy (see above), as the game does on its way out.
    void letGo();

private:
    // What tells one file at the path from another: a renamed file is
    // another inode, and a rewrite changes the time.
    struct Mark {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long seconds = 0, nanoseconds = 0;
        bool operator==(const Mark& other) const;
    };
    static std::optional<Mark> markOf(const std::string& path);
    void run();
    // Writes on the calling thread; `mutex` not held.
    bool write(const std::string& path, const MapCells& cells, const MapOrigin& origin);

    std::string file;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<MapCells> job; // handed over, not yet taken
    MapOrigin jobOrigin;
    MapCells spare;    // the last job's cells, for the next one
    bool busy = false; // a job handed over or being written
    bool quitting = false;
    std::optional<bool> outcome;
    std::optional<Mark> own;        // the file at the path that is this game's; under `mutex`
    int held = -1;                  // that file, open and locked; under `mutex`
    std::vector<SetAside> setAside; // under `mutex`
};
