// Runs cubeshore-map as a real process and collects what it says.
#pragma once

#include <string>
#include <vector>

#include "support/program_run.h"

using ToolRun = ProgramRun;

// Runs the built cubeshore-map with these arguments in `folder`.
ToolRun runTool(const std::vector<std::string>& args, const std::string& folder);
