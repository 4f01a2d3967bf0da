// Keeps the GL driver loaded until the process ends, for the leak checker.
#pragma once

// Mesa unloads its driver at exit, and LeakSanitizer then cannot tell the
// driver's allocations from the game's. Once pinned, its reports name the
// driver's module, which the sanitizer build's suppressions list. Call it
// once a GL context exists; it does nothing in an ordinary build.
void keepGLDriverLoaded();
