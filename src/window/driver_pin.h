// Keeps the GL driver loaded until the process ends, for the leak checker.
#pragma once

// Mesa unloads its driver at exit, and LeakSanitizer then cannot tell the
// driver's allocations from the game's. Once pinned, its reports name the
// driver's module, which the sanitizer build's suppressions list. Call it
// once a GL context exists; it does nothing in an ordinary build.
void keepGLDriverLoaded();

// The leak checker's options for reading the driver's thread-local storage
// (driver_pin.cpp says why). In the sanitizer build every program that pins
// the driver starts with them; one that gives the leak checker options of
// its own (__lsan_default_options) replaces them, and must include these.
#define CUBESHORE_DRIVER_LEAK_CHECK_OPTIONS "intercept_tls_get_addr=0"
