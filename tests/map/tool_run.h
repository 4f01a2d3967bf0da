// Runs cubeshore-map as a real process and collects what it says.
#pragma once

#include <string>
#include <vector>

struct ToolRun {
    int status = -1; // exit status; 128 + the signal when killed
    std::string out, err;
    // The lines of standard error.
    std::vector<std::string> errorLines() const;
};

// Runs the built cubeshore-map with these arguments in `folder`.
ToolRun runTool(const std::vector<std::string>& args, const std::string& folder);
