#include "recovery/writer.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "files/safe_write.h"

RecoveryWriter::~RecoveryWriter() { stop(); }

MapCells RecoveryWriter::takeCells() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(spare, MapCells());
}

namespace {

bool writeCopy(const std::string& path, const MapCells& cells, const MapOrigin& origin) {
    return writeFileAtomically(path, encodeRecoveryCopy(cells, origin), false);
}

} // namespace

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
        const bool written = writeCopy(path, cells, origin);
        lock.lock();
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
    return writeCopy(file, cells, origin);
}

bool RecoveryWriter::remove() {
    wait();
    finished();
    // A write cut off by a folder made read-only left its temporary behind.
    removeStaleTemporaries(file);
    return std::remove(file.c_str()) == 0 || errno == ENOENT;
}

void RecoveryWriter::stop() {
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return !busy; });
        quitting = true;
        changed.notify_all();
    }
    if (worker.joinable())
        worker.join();
}
