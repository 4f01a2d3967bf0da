#include "window/driver_pin.h"

#ifdef CUBESHORE_SANITIZE
#include <fstream>
#include <string>

#include <dlfcn.h>

void keepGLDriverLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/dri/") != std::string::npos)
            dlopen(line.substr(line.find('/')).c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// The GL driver's compiler (libLLVM, loaded with the driver) keeps a
// thread-local variable, whose block glibc allocates with malloc the first
// time a thread compiles a shader. The sanitizer's watch on __tls_get_addr
// takes a block that starts 16 bytes into a page for one of an old glibc's,
// which kept the block's size and start in the 16 bytes before it; here those
// bytes are the allocator's header. Where the block lands depends on all that
// was allocated before it (the processors, the shader cache, the timing), and
// when it lands there, the leak checker reads from the address that header
// gives and crashes at exit ("Tracer caught signal 11"), failing a program
// whose every check passed. Anywhere else the watch learns no size and adds
// nothing to what the checker reads. Without it the checker still reads these
// blocks whole: glibc allocates them from the dynamic linker, and the checker
// takes all that the linker allocated as reachable and reads it, so memory
// that only thread-local storage points to is still no leak, and memory that
// nothing points to still is one.
extern "C" const char* __lsan_default_options();
extern "C" __attribute__((weak)) const char* __lsan_default_options() { return CUBESHORE_DRIVER_LEAK_CHECK_OPTIONS; }
#else
void keepGLDriverLoaded() {}
#endif
