// A fresh exFAT file system through FUSE (Debian's exfat-fuse), as on a
// player's USB stick: no hard links, no no-replace renames, no nameless
// files. Needs root: as root the FUSE file system asks for a block device,
// so the image goes through a loop device.
#pragma once

#include <string>

#include "support/temp_dir.h"

class ExfatDisk {
public:
    // Whether this machine has /dev/fuse: without it, no FUSE file system.
    static bool fuseAvailable();
    // Mounts a new image of `megabytes` MB at the folder `at`, which must exist.
    ExfatDisk(const std::string& at, int megabytes = 32);
    // Unmounts it and frees the loop device.
    ~ExfatDisk();
    ExfatDisk(const ExfatDisk&) = delete;
    ExfatDisk& operator=(const ExfatDisk&) = delete;

    // "" when mounted; else what failed.
    const std::string& failure() const { return failed; }

private:
    TempDir scratch; // the image
    std::string mountPoint, loop, failed;
    bool mounted = false;
};
