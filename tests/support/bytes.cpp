#include "support/bytes.h"

#include "support/temp_dir.h"

Bytes fileBytes(const std::string& path) { return asBytes(readFile(path)); }
