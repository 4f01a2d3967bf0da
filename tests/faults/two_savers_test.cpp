// Two programs saving the same map at once, as two games started in one
// folder do, or a game and `cubeshore-map generate --force`: neither may
// make the other's save fail, the map ends as one whole world, and a
// player's own file named like a save's temporary file is left alone. And
// in turns: the real game's save keeps the world another saved meanwhile.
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

// The game plays map.bmp; meanwhile another program saves its own world
// there. The game's save keeps that world whole as map.replaced.bmp and says
// so; a second save in a row keeps nothing more. Both worlds survive, byte
// for byte.
class SaversInTurns : public FaultTest {};

TEST_F(SaversInTurns, TheGamesSaveKeepsTheWorldAnotherSavedMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(writeMap(standingWorldMap()));
    ASSERT_NO_FATAL_FAILURE(launchGame());
    ASSERT_TRUE(game->waitForLine("Load successful!!", 60).has_value());
    pressStart();
    EXPECT_TRUE(wallAhead(waitForStill("standing"))) << "not the standing world";
    clickAndSeeChange(1);
    waitForStill("broken");

    Driver other({CUBESHORE_SAVE_DRIVER, "once"}, folder.path());
    ASSERT_TRUE(exitedWell(other.wait())) << "the other program's save failed";
    const std::string theirs = readFile(mapPath());
    ASSERT_EQ(theirs.size(), e2e::mapFileSize);

    ASSERT_NO_FATAL_FAILURE(primeLook());
    EXPECT_EQ(saveFromMenu(), savedLine);
    EXPECT_EQ(linesStartingWith("The map that the saved world was not made from is kept as "),
              std::vector<std::string>{"The map that the saved world was not made from is kept as map.replaced.bmp"});
    EXPECT_TRUE(readFile(folder.file("map.replaced.bmp")) == theirs) << "the other world is not kept whole";
    EXPECT_EQ(mapDifference(standingWorldMap(1), readFile(mapPath())), "");

    tapKey("Escape"); // back to play, and a save from the menu again
    waitForStill("back to play");
    EXPECT_EQ(saveFromMenu(), savedLine);
    EXPECT_EQ(linesStartingWith("The map that the saved world was not made from is kept as ").size(), 1u)
        << "a second save in a row kept something";
    EXPECT_EQ(strayFiles(), (std::vector<std::string>{"map.bmp", "map.replaced.bmp"}));
    EXPECT_TRUE(readFile(folder.file("map.replaced.bmp")) == theirs);
    EXPECT_EQ(mapDifference(standingWorldMap(1), readFile(mapPath())), "");
}

} // namespace
} // namespace faults
