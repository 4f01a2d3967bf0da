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
#else
void keepGLDriverLoaded() {}
#endif
