// Keeping a file aside: never over a file that is there.
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "files/free_name.h"
#include "support/bytes.h"
#include "support/folder.h"
#include "support/temp_dir.h"

namespace {

// Each way of keeping runs once with no name taken and once with kept-1 and kept-2 taken, where
// the numbers 1 and 2 are passed over and kept-3 is used. Only a second name leaves map.bmp in
// place.
TEST(FreeName, KeepsTheFileUnderTheFirstNameNoFileHas) {
    const struct {
        const char* what;
        Aside how;
        std::vector<std::string> earlier; // names taken already
        const char* keptAs;
        bool stillAtItsName;
    } cases[] = {
        {"a second name, the first free", Aside::secondName, {}, "kept-1", true},
        {"a second name past the taken ones", Aside::secondName, {"kept-1", "kept-2"}, "kept-3", true},
        {"moved, the first free", Aside::moved, {}, "kept-1", false},
        {"moved past the taken ones", Aside::moved, {"kept-1", "kept-2"}, "kept-3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that names kept in one are not taken in the next.
        TempDir dir;
        const std::string path = dir.file("map.bmp");
        ASSERT_TRUE(writeFile(path, "mine"));
        for (const std::string& name : c.earlier)
            ASSERT_TRUE(writeFile(dir.file(name), "earlier"));
        const NameFor nameFor = [&](int number) { return dir.file("kept-" + std::to_string(number)); };

        // Asked before the file is kept: afterwards this name is taken and the answer would be
        // another.
        EXPECT_EQ(firstFreeName(nameFor), dir.file(c.keptAs));
        EXPECT_EQ(keepUnderFreeName(path, nameFor, c.how), dir.file(c.keptAs));
        EXPECT_EQ(readFile(dir.file(c.keptAs)), "mine");
        EXPECT_EQ(fileExists(path), c.stillAtItsName);
        for (const std::string& name : c.earlier)
            EXPECT_EQ(readFile(dir.file(name)), "earlier");
    }
}

// A missing file gives an empty name either way, and must not leave an empty kept-1 behind.
TEST(FreeName, NothingToKeepGivesNoName) {
    TempDir dir;
    const NameFor nameFor = [&](int number) { return dir.file("kept-" + std::to_string(number)); };
    for (Aside how : {Aside::secondName, Aside::moved})
        EXPECT_EQ(keepUnderFreeName(dir.file("none.bmp"), nameFor, how), "");
    EXPECT_FALSE(fileExists(dir.file("kept-1")));
}

// Only a dot inside the last path component starts an extension: the one in saves.d does not
// count, so the tag goes at the end of "map". A leading dot does not either, so .bmp becomes
// .bmp.unloadable.
TEST(FreeName, TagGoesBeforeTheExtensionOfTheFileName) {
    const struct {
        const char *path, *tagged;
    } cases[] = {
        {"map.bmp", "map.unloadable.bmp"}, {"worlds/island.bmp", "worlds/island.unloadable.bmp"},
        {"map", "map.unloadable"},         {"saves.d/map", "saves.d/map.unloadable"},
        {".bmp", ".bmp.unloadable"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(taggedName(c.path, ".unloadable"), c.tagged) << c.path;
}

} // namespace
