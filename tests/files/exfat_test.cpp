// Writing and keeping files on exFAT through FUSE (Debian's exfat-fuse), as
// on a player's USB stick: that file system has no hard links, no
// no-replace renames and no nameless files, and every save must still keep
// the old file whole.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/free_name.h"
#include "files/safe_write.h"
#include "support/folder.h"
#include "support/temp_dir.h"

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
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return status == 0 ? text : "";
}

// A fresh 32 MB exFAT image mounted with mount.exfat-fuse at `path()`,
// through a loop device (as root the FUSE file system asks for a block
// device), unmounted and freed afterwards.
class ExfatDisk : public testing::Test {
protected:
    void SetUp() override {
        if (::access("/dev/fuse", F_OK) != 0)
            GTEST_SKIP() << "this machine has no /dev/fuse: exFAT through FUSE cannot be tried";
        const std::string image = scratch.file("exfat.img");
        ASSERT_EQ(std::system(("truncate -s 32M " + image + " && mkfs.exfat " + image + " >/dev/null").c_str()), 0)
            << "mkfs.exfat (exfatprogs) failed";
        loop = firstLineOf("losetup -f --show " + image);
        ASSERT_NE(loop, "") << "no loop device for the image";
        mountPoint = scratch.file("stick");
        ASSERT_EQ(::mkdir(mountPoint.c_str(), 0755), 0);
        ASSERT_EQ(std::system(("mount.exfat-fuse " + loop + " " + mountPoint + " >/dev/null 2>&1").c_str()), 0)
            << "mount.exfat-fuse (exfat-fuse) failed";
        mounted = true;
    }
    void TearDown() override {
        if (mounted) {
            EXPECT_EQ(std::system(("umount " + mountPoint).c_str()), 0);
        }
        if (!loop.empty()) {
            EXPECT_EQ(std::system(("losetup -d " + loop).c_str()), 0);
        }
    }
    std::string file(const std::string& name) const { return mountPoint + "/" + name; }

    TempDir scratch;
    std::string loop, mountPoint;
    bool mounted = false;
};

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::string replacedName(const std::string& path, int number) {
    return taggedName(path, number == 1 ? ".replaced" : ".replaced-" + std::to_string(number));
}

TEST_F(ExfatDisk, AWriteThatKeepsTheOldFileKeepsItWholeUnderAFreeName) {
    const std::string map = file("map.bmp");
    ASSERT_TRUE(writeFile(map, "the first world"));
    ASSERT_TRUE(writeFile(file("map.replaced.bmp"), "a world kept before"));
    for (const char* world : {"the second world", "the third world"}) {
        KeepAside keep;
        keep.nameFor = [&](int number) { return replacedName(map, number); };
        ASSERT_TRUE(replaceFile(map, bytesOf(world), &keep)) << std::strerror(errno);
        EXPECT_EQ(readFile(map), world);
    }
    EXPECT_EQ(readFile(file("map.replaced.bmp")), "a world kept before");
    EXPECT_EQ(readFile(file("map.replaced-2.bmp")), "the first world");
    EXPECT_EQ(readFile(file("map.replaced-3.bmp")), "the second world");
    EXPECT_EQ(folderEntries(mountPoint),
              (std::vector<std::string>{"map.bmp", "map.replaced-2.bmp", "map.replaced-3.bmp", "map.replaced.bmp"}))
        << "a temporary file was left behind";
}

TEST_F(ExfatDisk, AFileMovedAsideTakesAFreeNameAndNoOtherFileIsReplaced) {
    const std::string copy = file("map.unsaved.bmp");
    ASSERT_TRUE(writeFile(copy, "unsaved changes"));
    ASSERT_TRUE(writeFile(file("map.unsaved.old.bmp"), "older changes"));
    const std::string kept = keepUnderFreeName(
        copy, [&](int number) { return taggedName(copy, number == 1 ? ".old" : ".old-" + std::to_string(number)); },
        Aside::moved);
    EXPECT_EQ(kept, file("map.unsaved.old-2.bmp"));
    EXPECT_EQ(readFile(kept), "unsaved changes");
    EXPECT_EQ(readFile(file("map.unsaved.old.bmp")), "older changes");
    EXPECT_FALSE(fileExists(copy));
}

} // namespace
