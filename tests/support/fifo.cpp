#include "support/fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

bool makeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0666) == 0; }

bool returnsWithoutAWriter(const std::string& path, const std::function<void()>& use, double seconds) {
    std::future<void> done = std::async(std::launch::async, use);
    if (done.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready) {
        done.get();
        return true;
    }
    // Both ends open at once free a reader or a writer stuck in open(); keep
    // opening until `use` has come back, since it may open the FIFO again.
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int end = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (end >= 0)
            ::close(end);
    }
    done.get();
    return false;
}
