// What a folder holds, for tests that check which files a save or a tool left.
#pragma once

#include <string>
#include <vector>

// The names in the folder (not its subfolders' contents), sorted; empty when
// it cannot be read.
std::vector<std::string> folderEntries(const std::string& folder);
