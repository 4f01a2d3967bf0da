// A sanitizer-built program that ends with the leak check at exit just after
// its main thread first used the thread-local storage of a module loaded at
// run time, whose block glibc placed 16 bytes into a page.
// "keep": the module keeps a block that only its thread-local storage points
// to; "drop": it keeps none, a leak. Exits 3, with no check, when the block
// could not be placed.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "window/driver_pin.h"

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "keep") != 0 && std::strcmp(argv[1], "drop") != 0)) {
        std::fprintf(stderr, "usage: %s keep|drop\n", argv[0]);
        return 2;
    }
    keepGLDriverLoaded(); // as every program that draws does (no driver is loaded here)
    void* module = dlopen(CUBESHORE_TLS_MODULE, RTLD_NOW);
    auto hold = module ? reinterpret_cast<std::uintptr_t (*)(bool)>(dlsym(module, "holdInThreadLocalStorage")) : nullptr;
    if (!hold) {
        std::fprintf(stderr, "could not load %s: %s\n", CUBESHORE_TLS_MODULE, dlerror());
        std::_Exit(3);
    }
    // The allocator hands out 24-byte blocks (48 with its header) one after
    // another: take them until the next one lies 16 bytes into a page, where
    // glibc's allocation of the 24-byte thread-local block then lands.
    constexpr std::uintptr_t page = 4096;
    static void* taken[4096];
    bool placed = false;
    for (void*& block : taken) {
        block = std::malloc(24);
        if (reinterpret_cast<std::uintptr_t>(block) % page == page - 32) {
            placed = true;
            break;
        }
    }
    const std::uintptr_t storage = placed ? hold(std::strcmp(argv[1], "keep") == 0) : 0;
    if (storage % page != 16) {
        std::fprintf(stderr, "the thread-local block lies %zu bytes into its page, not 16\n", std::size_t(storage % page));
        std::_Exit(3);
    }
    return 0;
}
