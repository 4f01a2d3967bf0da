/*
 * Moves whole files to and from byte vectors.
 */
#include "support/bytes.h"

#include <fstream>

#include "support/temp_dir.h"

Bytes fileBytes(const std::string& path) { return asBytes(readFile(path)); }

bool writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing first brings out a write error still hidden by buffering; a failed open ends as
    // false here too.
    return bool(out.flush());
}
