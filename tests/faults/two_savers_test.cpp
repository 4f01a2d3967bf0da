// Two programs saving the same map at once, as two games started in one
// folder do, or a game and `cubeshore-map generate --force`: neither may
// make the other's save fail, the map ends as one whole world, and a
// player's own file named like a save's temporary file is left alone.
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "faults/fault_harness.h"
#include "support/folder.h"
#include "support/temp_dir.h"

namespace faults {
namespace {

bool exitedWell(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

TEST(TwoSavers, SavingOneMapInTurnsNeitherMakesTheOtherFail) {
    const int rounds = countFromEnvironment("TWO_SAVER_ROUNDS", 80);
    TempDir dir;
    const std::string play = dir.file("play");
    ASSERT_TRUE(std::filesystem::create_directory(play));
    Driver references({CUBESHORE_SAVE_DRIVER, "references", dir.path()}, dir.path());
    ASSERT_TRUE(exitedWell(references.wait()));
    const std::string a = readFile(dir.file("a.bmp"));
    ASSERT_EQ(a.size(), e2e::mapFileSize);
    const std::string backup = "a player's copy of an older world";
    ASSERT_TRUE(writeBytes(play + "/map.bmp.saving-backup", backup));

    // Each saves B then A, `rounds` times; the last save of either is A.
    Driver first({CUBESHORE_SAVE_DRIVER, "rounds", std::to_string(rounds)}, play);
    Driver second({CUBESHORE_SAVE_DRIVER, "rounds", std::to_string(rounds)}, play);
    EXPECT_TRUE(exitedWell(first.wait())) << "a save of the first program failed";
    EXPECT_TRUE(exitedWell(second.wait())) << "a save of the second program failed";
    EXPECT_EQ(mapDifference(a, readFile(play + "/map.bmp")), "");
    EXPECT_EQ(folderEntries(play), (std::vector<std::string>{"map.bmp", "map.bmp.saving-backup"}));
    EXPECT_EQ(readFile(play + "/map.bmp.saving-backup"), backup);
}

} // namespace
} // namespace faults
