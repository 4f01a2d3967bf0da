// A module loaded at run time whose thread-local storage glibc allocates
// with malloc on each thread's first use, as it does the GL driver's
// compiler's: for the leak check test.
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// 24 bytes, the module's whole thread-local block.
struct Storage {
    void* held;
    char padding[16];
};
thread_local Storage storage;

} // namespace

// Uses the calling thread's storage (glibc allocates its block on the first
// call, before anything else here allocates), keeps in it a block of 1000
// bytes that nothing else points to when `keep`, and returns where the
// thread's storage lies.
extern "C" std::uintptr_t holdInThreadLocalStorage(bool keep) {
    Storage* mine = &storage;
    void* block = std::malloc(1000);
    std::memset(block, 1, 1000);
    mine->held = keep ? block : nullptr;
    return reinterpret_cast<std::uintptr_t>(mine);
}
