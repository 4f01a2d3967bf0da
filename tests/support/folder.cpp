/*
 * Lists a folder's entry names, sorted because directory iteration has no fixed order.
 */
#include "support/folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // Given an error code, opening an unreadable folder yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
