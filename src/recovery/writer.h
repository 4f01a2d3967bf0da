// Writes the recovery copy on a thread of its own: the frame that starts a
// write only copies the cells. No GL.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "recovery/origin.h"
#include "world/map_file.h"

class RecoveryWriter {
public:
    explicit RecoveryWriter(std::string path) : file(std::move(path)) {}
    ~RecoveryWriter(); // waits for a write under way
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    const std::string& path() const { return file; }
    // Only before the first write.
    void setPath(std::string path) { file = std::move(path); }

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
    // Removes the copy, after any write under way, whose outcome is dropped.
    // False when a file was there and could not be removed.
    bool remove();
    // Waits for a write under way and ends the thread; start() begins it anew.
    void stop();

private:
    void run();

    std::string file;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<MapCells> job;    // handed over, not yet taken
    MapOrigin jobOrigin;
    MapCells spare;                 // the last job's cells, for the next one
    bool busy = false;              // a job handed over or being written
    bool quitting = false;
    std::optional<bool> outcome;
};
