// Writing and keeping files on exFAT through FUSE (Debian's exfat-fuse), as
// on a player's USB stick: that file system has no hard links, no
// no-replace renames and no nameless files, and every save must still keep
// the old file whole.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/free_name.h"
#include "files/safe_write.h"
#include "support/exfat_disk.h"
#include "support/folder.h"
#include "support/temp_dir.h"

namespace {

// A fresh exFAT disk mounted at `mountPoint` for each test.
class ExfatDiskTest : public testing::Test {
protected:
    // Without /dev/fuse the test is skipped, not failed, and its body never runs. The mount point
    // has to exist as a folder before the disk is made on it.
    void SetUp() override {
        if (!ExfatDisk::fuseAvailable())
            GTEST_SKIP() << "this machine has no /dev/fuse: exFAT through FUSE cannot be tried";
        mountPoint = scratch.file("stick");
        ASSERT_EQ(::mkdir(mountPoint.c_str(), 0755), 0);
        disk = std::make_unique<ExfatDisk>(mountPoint);
        ASSERT_EQ(disk->failure(), "");
    }
    // Runs after a skipped SetUp too, when disk is still null and the reset does nothing.
    // Otherwise the disk goes first, while the folder it is mounted on still exists.
    void TearDown() override { disk.reset(); }
    std::string file(const std::string& name) const { return mountPoint + "/" + name; }

    // Declared before disk, so destroyed after it: the scratch folder outlives the mount inside
    // it.
    TempDir scratch;
    std::string mountPoint;
    std::unique_ptr<ExfatDisk> disk;
};

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Number 1 carries no digit: map.bmp gives map.replaced.bmp for 1 and map.replaced-2.bmp for 2.
std::string replacedName(const std::string& path, int number) {
    return taggedName(path, number == 1 ? ".replaced" : ".replaced-" + std::to_string(number));
}

// Name 1 is taken from the start, so the first round keeps "the first world" under number 2, and
// the second round, finding 1 and 2 taken, keeps "the second world" under 3.
TEST_F(ExfatDiskTest, AWriteThatKeepsTheOldFileKeepsItWholeUnderAFreeName) {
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
    // The expected names stand in byte order, where '-' comes before '.', so map.replaced.bmp is
    // last.
    EXPECT_EQ(folderEntries(mountPoint),
              (std::vector<std::string>{"map.bmp", "map.replaced-2.bmp", "map.replaced-3.bmp", "map.replaced.bmp"}))
        << "a temporary file was left behind";
}

// The tag ".old" is already taken for map.unsaved.bmp, so number 2 is used.
TEST_F(ExfatDiskTest, AFileMovedAsideTakesAFreeNameAndNoOtherFileIsReplaced) {
    const std::string copy = file("map.unsaved.bmp");
    ASSERT_TRUE(writeFile(copy, "unsaved changes"));
    ASSERT_TRUE(writeFile(file("map.unsaved.old.bmp"), "older changes"));
    const std::string kept = keepUnderFreeName(
        copy, [&](int number) { return taggedName(copy, number == 1 ? ".old" : ".old-" + std::to_string(number)); },
        Aside::moved);
    EXPECT_EQ(kept, file("map.unsaved.old-2.bmp"));
    EXPECT_EQ(readFile(kept), "unsaved changes");
    EXPECT_EQ(readFile(file("map.unsaved.old.bmp")), "older changes");
    // With Aside::moved the file must leave its old name, not merely gain another.
    EXPECT_FALSE(fileExists(copy));
}

} // namespace
