// Block IDs looked up by their catalogue names, so no number is written twice.
#pragma once

#include <string>

// The ID of the catalogue type with this exact name; aborts the program when
// there is none (a misspelt name is a programming error, found by any run).
int blockId(const std::string& name);
