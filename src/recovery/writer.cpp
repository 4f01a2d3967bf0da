/*
 * Saves recovery copies on a background thread that start() creates on demand, with room for one
 * job at a time. start() hands over cells and origin under the mutex, run() takes them, releases
 * the mutex for the disk work in write(), then posts the outcome for finished() to collect.
 * write() compares the file at the path with the recorded mark to decide between replacing it and
 * moving it aside. writeNow(), holdsOwn() and remove() wait for the thread to be idle before
 * touching that file.
 */
#include "recovery/writer.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "files/free_name.h"
#include "files/safe_write.h"
#include "recovery/schedule.h"

// The thread ends first, because a write still under way would store a new descriptor in held
// after letGo() had closed the old one.
RecoveryWriter::~RecoveryWriter() {
    stop();
    letGo();
}

bool copyOfARunningGame(const std::string& path) { return heldByAWriter(path); }

// Takes the mutex itself, so a caller must not hold it: setPath() and remove() call this outside
// their own locked sections.
void RecoveryWriter::letGo() {
    std::lock_guard<std::mutex> lock(mutex);
    if (held >= 0)
        ::close(held);
    held = -1;
}

MapCells RecoveryWriter::takeCells() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(spare, MapCells());
}

bool RecoveryWriter::Mark::operator==(const Mark& other) const {
    return device == other.device && inode == other.inode && size == other.size && seconds == other.seconds &&
           nanoseconds == other.nanoseconds;
}

// lstat does not follow links, so a symbolic link gives no mark, just as a directory or a missing
// file does.
std::optional<RecoveryWriter::Mark> RecoveryWriter::markOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return Mark{info.st_dev, info.st_ino, info.st_size, long(info.st_mtim.tv_sec), info.st_mtim.tv_nsec};
}

void RecoveryWriter::setPath(std::string path) {
    letGo();
    std::lock_guard<std::mutex> lock(mutex);
    file = std::move(path);
    own.reset();
}

void RecoveryWriter::adopt() {
    const std::optional<Mark> there = markOf(file);
    std::lock_guard<std::mutex> lock(mutex);
    own = there;
}

std::vector<RecoveryWriter::SetAside> RecoveryWriter::takeSetAside() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(setAside, {});
}

bool RecoveryWriter::write(const std::string& path, const MapCells& cells, const MapOrigin& origin) {
    std::optional<Mark> ours;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ours = own;
    }
    const std::optional<Mark> there = markOf(path);
    // If own records inode 7 and the path now shows inode 9, the file is moved aside; with all
    // five fields equal it is replaced directly.
    if (there && !(ours && *there == *ours)) {
        const std::time_t written = std::time_t(there->seconds);
        const std::string kept = keepUnderFreeName(
            path, [&](int number) { return asideName(path, written, number); }, Aside::moved);
        if (kept.empty())
            return false; // what is there stays, and so does this game's copy in memory
        std::lock_guard<std::mutex> lock(mutex);
        setAside.push_back({kept, written});
    }
    int fd = -1;
    const bool written = replaceFile(path, encodeRecoveryCopy(cells, origin), nullptr, &fd);
    // The mark is taken afresh after each successful write. A failed one leaves own and held as
    // they were, so the previous copy is still recognised.
    const std::optional<Mark> now = written ? markOf(path) : std::nullopt;
    std::lock_guard<std::mutex> lock(mutex);
    if (written) {
        own = now;
        if (held >= 0)
            ::close(held); // the copy it replaced: its lock goes with it
        held = fd;
    }
    return written;
}

bool RecoveryWriter::start(MapCells cells, const MapOrigin& origin) {
    std::lock_guard<std::mutex> lock(mutex);
    if (busy)
        return false;
    if (!worker.joinable()) {
        quitting = false;
        worker = std::thread(&RecoveryWriter::run, this);
    }
    job = std::move(cells);
    jobOrigin = origin;
    // Set at the handover, not when the thread wakes, so that a wait() straight after start()
    // really waits for this job.
    busy = true;
    outcome.reset();
    changed.notify_all();
    return true;
}

void RecoveryWriter::run() {
    // Frames come first: the write waits for what the game leaves over.
    ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 19);
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return quitting || job.has_value(); });
        if (!job)
            return;
        MapCells cells = std::move(*job);
        job.reset();
        const std::string path = file;
        const MapOrigin origin = jobOrigin;
        lock.unlock();
        const bool written = write(path, cells, origin);
        lock.lock();
        // Stored before busy clears and under the same lock, so whoever sees the write finished
        // can already take the cells back.
        spare = std::move(cells);
        outcome = written;
        busy = false;
        changed.notify_all();
    }
}

std::optional<bool> RecoveryWriter::finished() {
    std::lock_guard<std::mutex> lock(mutex);
    if (busy)
        return std::nullopt;
    return std::exchange(outcome, std::nullopt);
}

bool RecoveryWriter::writing() {
    std::lock_guard<std::mutex> lock(mutex);
    return busy;
}

void RecoveryWriter::wait() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !busy; });
}

bool RecoveryWriter::writeNow(const MapCells& cells, const MapOrigin& origin) {
    wait();
    return write(file, cells, origin);
}

bool RecoveryWriter::holdsOwn() {
    wait();
    const std::optional<Mark> there = markOf(file);
    std::lock_guard<std::mutex> lock(mutex);
    return there && own && *there == *own;
}

bool RecoveryWriter::remove() {
    wait();
    finished();
    // A write cut off by a folder made read-only left its temporary behind.
    removeStaleTemporaries(file);
    const std::optional<Mark> there = markOf(file);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!there || !own || !(*there == *own))
            return true; // nothing of this game's is there
        own.reset();
    }
    // A file that vanished after the mark was read counts as removed.
    const bool removed = std::remove(file.c_str()) == 0 || errno == ENOENT;
    letGo();
    return removed;
}

void RecoveryWriter::stop() {
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return !busy; });
        quitting = true;
        changed.notify_all();
    }
    // Joined with the mutex released, since run() must take it again to see quitting and return.
    if (worker.joinable())
        worker.join();
}
