// Runs a built program as a real process and collects what it says.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
    int status = -1; // exit status; 128 + the signal when killed
    std::string out, err;
    // The lines of standard error.
    std::vector<std::string> errorLines() const;
};

// Runs `binary` with these arguments in `folder`, with this process's
// environment and nothing on its standard input.
ProgramRun runProgram(const std::string& binary, const std::vector<std::string>& args, const std::string& folder);
