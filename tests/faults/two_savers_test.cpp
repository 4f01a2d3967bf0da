// Two programs saving the same map at once, as two games started in one
// folder do, or a game and `cubeshore-map generate --force`: neither may
// make the other's save fail, the map ends as one whole world, and a
// player's own file named like a save's temporary file is left alone. And
// in turns: the real game's save keeps the world another saved meanwhile.
#include <sys/wait.h>

#include <filesystem>
#include <memory>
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
class SaversInTurns : public FaultTest {
public:
    // Starts a game on map.bmp, the standing world, and plays it; `who`
    // names the game in pictures and messages.
    void startOnStandingWorld(const std::string& who) {
        ASSERT_NO_FATAL_FAILURE(launchGame());
        ASSERT_TRUE(game->waitForLine("Load successful!!", 60).has_value()) << who;
        pressStart();
        EXPECT_TRUE(wallAhead(waitForStill(who + " standing"))) << who << " is not on the standing world";
    }
    // The same, then the first wall cell broken.
    void startAndBreak(const std::string& who) {
        ASSERT_NO_FATAL_FAILURE(startOnStandingWorld(who));
        clickAndSeeChange(1);
        waitForStill(who + " broke a block");
    }
};

TEST_F(SaversInTurns, TheGamesSaveKeepsTheWorldAnotherSavedMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(writeMap(standingWorldMap()));
    ASSERT_NO_FATAL_FAILURE(startAndBreak("the game"));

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

// Two real games in one folder, each on a display of its own, saving in
// turns: A starts on the map and breaks a block; B starts on the same map
// while A runs, places a block and saves; then A saves. A's save finds B's
// world at map.bmp, not the map A's world was made from, and keeps it whole
// as map.replaced.bmp; B kept nothing, as it replaced the map it read. Both
// worlds survive, byte for byte, and each console says what it kept.
class TwoGames : public SaversInTurns {
public:
    // What drives one game: its display, its process and window. The
    // fixture drives the one whose seat it holds.
    struct Seat {
        std::unique_ptr<e2e::VirtualDisplay> display;
        std::unique_ptr<e2e::GameProcess> game;
        e2e::XWindow window = 0;
        pid_t pid = -1;
    };
    void swapSeat(Seat& other) {
        std::swap(display, other.display);
        std::swap(game, other.game);
        std::swap(window, other.window);
        std::swap(gamePid, other.pid);
    }
};

TEST_F(TwoGames, SavingInTurnsInOneFolderBothWorldsSurvive) {
    const std::string keptPrefix = "The map that the saved world was not made from is kept as ";
    ASSERT_NO_FATAL_FAILURE(writeMap(standingWorldMap()));

    ASSERT_NO_FATAL_FAILURE(startAndBreak("A"));

    // Game B, while A runs: the fixture drives it on a display of its own.
    Seat seat;
    seat.display = std::make_unique<e2e::VirtualDisplay>();
    ASSERT_TRUE(seat.display->ok()) << "could not start a second Xvfb";
    swapSeat(seat);
    ASSERT_NO_FATAL_FAILURE(startOnStandingWorld("B"));
    EXPECT_EQ(linesStartingWith("Unsaved changes found"), std::vector<std::string>{})
        << "the running game's copy was offered";
    clickAndSeeChange(3);
    waitForStill("B placed a block");
    ASSERT_NO_FATAL_FAILURE(primeLook());
    EXPECT_EQ(saveFromMenu(), savedLine) << "B's save";
    EXPECT_EQ(linesStartingWith(keptPrefix), std::vector<std::string>{}) << "B kept aside the map it read";
    const std::string bWorld = readFile(mapPath());
    ASSERT_EQ(bWorld.size(), e2e::mapFileSize);
    ASSERT_NE(mapDifference(standingWorldMap(), bWorld), "") << "B's save holds no placed block";
    ASSERT_NE(mapDifference(standingWorldMap(1), bWorld), "") << "B's save holds A's world";
    swapSeat(seat);

    // Game A saves: B's world is kept aside, whole, and A's is the map.
    ASSERT_NO_FATAL_FAILURE(primeLook());
    EXPECT_EQ(saveFromMenu(), savedLine) << "A's save";
    EXPECT_EQ(linesStartingWith(keptPrefix), std::vector<std::string>{keptPrefix + "map.replaced.bmp"});
    EXPECT_EQ(mapDifference(standingWorldMap(1), readFile(mapPath())), "") << "A's world is not the map";
    EXPECT_EQ(mapDifference(bWorld, readFile(folder.file("map.replaced.bmp"))), "") << "B's world is not kept whole";
    EXPECT_TRUE(readFile(folder.file("map.replaced.bmp")) == bWorld);
    EXPECT_EQ(strayFiles(), (std::vector<std::string>{"map.bmp", "map.replaced.bmp"}));

    // B, still running, saves again: A's world, which B's was not made
    // from, goes aside in turn; none of the three is lost.
    swapSeat(seat);
    tapKey("Escape"); // back to play
    waitForStill("B back to play");
    EXPECT_EQ(saveFromMenu(), savedLine) << "B's second save";
    EXPECT_EQ(linesStartingWith(keptPrefix), std::vector<std::string>{keptPrefix + "map.replaced-2.bmp"});
    EXPECT_EQ(mapDifference(bWorld, readFile(mapPath())), "");
    EXPECT_EQ(mapDifference(standingWorldMap(1), readFile(folder.file("map.replaced-2.bmp"))), "");
    EXPECT_TRUE(readFile(folder.file("map.replaced.bmp")) == bWorld);
    swapSeat(seat);
}

} // namespace
} // namespace faults
