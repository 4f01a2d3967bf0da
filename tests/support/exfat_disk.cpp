/*
 * Builds a throwaway exFAT disk with shell commands: an image file in a scratch folder, a loop
 * device over it, then a FUSE mount. The constructor stops at the first step that fails and
 * records why; the destructor undoes only the steps that were reached.
 */
#include "support/exfat_disk.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The first line a shell command prints; "" when it fails.
std::string firstLineOf(const std::string& command) {
    FILE* out = ::popen(command.c_str(), "r");
    if (!out)
        return "";
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, out) != nullptr;
    const int status = ::pclose(out);
    std::string text = got ? line : "";
    // The newline has to go, since the text is pasted into the middle of later commands.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return status == 0 ? text : "";
}

} // namespace

bool ExfatDisk::fuseAvailable() { return ::access("/dev/fuse", F_OK) == 0; }

ExfatDisk::ExfatDisk(const std::string& at, int megabytes) : mountPoint(at) {
    const std::string image = scratch.file("exfat.img");
    const std::string make = "truncate -s " + std::to_string(megabytes) + "M " + image + " && mkfs.exfat " + image +
                             " >/dev/null";
    if (std::system(make.c_str()) != 0) {
        failed = "mkfs.exfat (exfatprogs) failed";
        return;
    }
    loop = firstLineOf("losetup -f --show " + image);
    if (loop.empty()) {
        failed = "no loop device for the image (losetup -f --show)";
        return;
    }
    // nonempty: it may cover a folder with files in it, as a stick mounted over a working folder.
    if (std::system(("mount.exfat-fuse -o nonempty " + loop + " " + mountPoint + " >/dev/null 2>&1").c_str()) != 0) {
        failed = "mount.exfat-fuse (exfat-fuse) failed";
        return;
    }
    mounted = true;
}

// The mount goes first because it still uses the loop device. After a failed mount only the device
// is freed.
ExfatDisk::~ExfatDisk() {
    if (mounted && std::system(("umount " + mountPoint).c_str()) != 0)
        std::fprintf(stderr, "could not unmount the exFAT disk at %s\n", mountPoint.c_str());
    if (!loop.empty() && std::system(("losetup -d " + loop).c_str()) != 0)
        std::fprintf(stderr, "could not free the loop device %s\n", loop.c_str());
}
