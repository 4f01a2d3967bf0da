// A FIFO in a player's folder where a file should be: opening it for reading
// waits until some program opens it for writing, which no program ever does.
#pragma once

#include <functional>
#include <string>

// Makes a FIFO at `path`; false when it cannot.
bool makeFifo(const std::string& path);

// Runs `use`, which opens the FIFO at `path`, and reports whether it came back
// by itself within `seconds`. When it did not (it waits for a writer), a
// writer is opened to free it, so that the test can fail instead of hanging.
bool returnsWithoutAWriter(const std::string& path, const std::function<void()>& use, double seconds = 30);
