/*
 * Tries the working folder first, then up to three candidates in order of preference, and returns
 * the first that holds an "img" directory.
 */
#include "block/data_folder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool holdsPictures(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder / "img", error);
}

} // namespace

std::string findDataFolder() {
    if (holdsPictures("."))
        return "";
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    const fs::path candidates[] = {
        error ? fs::path() : executable.parent_path(),
        error ? fs::path() : executable.parent_path() / CUBESHORE_DATA_FROM_BINARY,
        CUBESHORE_INSTALLED_DATA,
    };
    // Empty candidates, left when the link could not be read, are skipped. Appending "" ends the
    // result in a separator, ready for "img/...".
    for (const fs::path& folder : candidates)
        if (!folder.empty() && holdsPictures(folder))
            return (folder.lexically_normal() / "").string();
    return "";
}
