/*
 * Fixes the binary to CUBESHORE_MAP_BINARY and forwards arguments and folder unchanged to
 * runProgram.
 */
#include "tool_run.h"

ToolRun runTool(const std::vector<std::string>& args, const std::string& folder) {
    return runProgram(CUBESHORE_MAP_BINARY, args, folder);
}
