// A save cut short by SIGKILL at a random moment, many times over: the map
// afterwards is always the whole old file or the whole new one, and the next
// start loads it. A temporary "map.bmp.saving-*" file may be left behind (a
// killed process cannot remove it); it must not disturb the next start.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "faults/fault_harness.h"
#include "support/folder.h"

namespace faults {
namespace {

#ifdef CUBESHORE_SANITIZE
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

using Clock = std::chrono::steady_clock;

void sleepMs(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The recovery copies of the edits before each save: the copy, whole (a
// kill may cut off a write of it, which leaves its temporary file), and the
// copies that each start after a kill set aside, each whole.
bool recoveryFile(const std::string& folder, const std::string& name) {
    static const std::regex copy(R"(map\.unsaved(-[0-9]{8}-[0-9]{6}(-[0-9]+)?)?\.bmp)");
    static const std::regex temporary(R"(map\.unsaved\.bmp\.saving-[0-9A-Za-z]{6})");
    if (std::regex_match(name, temporary))
        return true;
    if (!std::regex_match(name, copy))
        return false;
    EXPECT_NE(e2e::mapOfCopy(readFile(folder + "/" + name)), "") << name << " is not a whole copy";
    return true;
}

// Files in the folder other than img, map.bmp and the recovery copies;
// each must be a save's temporary file.
std::vector<std::string> leftovers(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : folderEntries(folder))
        if (name != "img" && name != "map.bmp" && !recoveryFile(folder, name)) {
            EXPECT_TRUE(startsWith(name, "map.bmp.saving-")) << "a stray file: " << name;
            names.push_back(name);
        }
    return names;
}

// ---------------------------------------------------------------- the game

class SaveKills : public FaultTest {
protected:
    // Starts the game over the map in the folder, whatever else lies there,
    // and checks that it loaded that map: the wall whole (old map) or with
    // the two holes (new map).
    void startAndSeeTheMap(bool holes) {
        ASSERT_NO_FATAL_FAILURE(launchGame());
        ASSERT_TRUE(game->waitForLine("Load successful!!", 60).has_value())
            << "the map was not loaded; the folder holds " << folderEntries(folder.path()).size() << " entries";
        pressStart();
        const Picture standing = waitForStill("standing");
        ASSERT_TRUE(holes ? holeAhead(standing) : wallAhead(standing)) << "the game shows another world than the map's";
    }
    // From the old map: break the two wall cells in line, open the menu and
    // put the pointer on "Save this World". Returns the console position.
    std::size_t playUpToTheSave() {
        startAndSeeTheMap(false);
        if (HasFatalFailure())
            return 0;
        clickAndSeeChange(1);
        clickAndSeeChange(1);
        EXPECT_TRUE(holeAhead(waitForStill("holes"))) << "the two blocks did not break";
        openMenu();
        moveTo(400, 400); // "Save this World": GL (300..500, 150..250)
        return game->lineCount();
    }
    void endGame() {
        ASSERT_NO_FATAL_FAILURE(killGame());
        ASSERT_NO_FATAL_FAILURE(waitForNoGameWindow());
    }
};

TEST_F(SaveKills, GameKilledAtRandomMomentsOfASaveLeavesTheOldOrTheNewMapWhole) {
    std::mt19937 random(testSeed());
    const int kills = countFromEnvironment("GAME_KILLS", sanitized ? 10 : 30);
    const std::string old = standingWorldMap(), newer = standingWorldMap(2);
    ASSERT_NO_FATAL_FAILURE(writeMap(old));

    // The twin run: the same steps, with the save let finish, give the new map.
    std::size_t mark = playUpToTheSave();
    ASSERT_FALSE(HasFailure());
    // The game saves on the press; xdotool's click would hold the button
    // down a while before it returns, so the press is sent alone.
    xdotool({"mousedown", "1"});
    const Clock::time_point pressed = Clock::now();
    ASSERT_TRUE(game->waitForLine(savedLine, 60, mark).has_value());
    const double saveMs = msSince(pressed);
    // Kills from the press on, over 30 ms or, where a save takes longer (a
    // sanitizer build), over a little more than one save.
    const int killWindow = std::max(30, int(1.2 * saveMs));
    std::printf("a whole save, from the button press to the console line: %.1f ms; kills within %d ms of it\n", saveMs,
                killWindow);
    xdotool({"mouseup", "1"});
    ASSERT_EQ(mapDifference(newer, readFile(mapPath())), "");
    ASSERT_NO_FATAL_FAILURE(endGame());
    ASSERT_NO_FATAL_FAILURE(writeMap(old));

    int oldWhole = 0, oldWithLeftover = 0, newReported = 0, newUnreported = 0;
    std::size_t leftoverCount = 0;
    for (int i = 0; i < kills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        mark = playUpToTheSave();
        ASSERT_FALSE(HasFailure());
        const int delay = std::uniform_int_distribution<int>(0, killWindow)(random);
        xdotool({"mousedown", "1"});
        sleepMs(delay);
        ASSERT_NO_FATAL_FAILURE(endGame());
        xdotool({"mouseup", "1"});

        const std::string now = readFile(mapPath());
        const bool isOld = now == old, isNew = now == newer;
        // Returns at the end of the console, which the dead game has closed.
        const bool reported = game->waitForLine(savedLine, 30, mark).has_value();
        const std::size_t left = leftovers(folder.path()).size() - leftoverCount;
        leftoverCount += left;
        const char* found = isOld ? "old" : isNew ? "new" : "BROKEN";
        std::printf("kill %2d after %3d ms: %s map%s%s\n", i, delay, found, reported ? ", save reported" : "",
                    left ? ", temporary file left" : "");
        ASSERT_TRUE(isOld || isNew) << "neither the old map (" << mapDifference(old, now) << ") nor the new one ("
                                    << mapDifference(newer, now) << ")";
        EXPECT_TRUE(isNew || !reported) << "the game said it saved, and the map is the old one";
        oldWhole += isOld && !left;
        oldWithLeftover += isOld && left;
        newReported += isNew && reported;
        newUnreported += isNew && !reported;

        if (isNew) {
            // The next start loads the new map; then the old one goes back
            // for the next kill, whose start checks it in turn.
            ASSERT_NO_FATAL_FAILURE(startAndSeeTheMap(true));
            ASSERT_NO_FATAL_FAILURE(endGame());
            ASSERT_NO_FATAL_FAILURE(writeMap(old));
        }
    }
    // The old map, with every temporary file left beside it, loads too.
    ASSERT_NO_FATAL_FAILURE(startAndSeeTheMap(false));

    std::printf(
        "%d kills: old map %d times (%d with a temporary file left), new map %d times "
        "(%d before the game said so); %zu temporary files left in all\n",
        kills, oldWhole + oldWithLeftover, oldWithLeftover, newReported + newUnreported, newUnreported, leftoverCount);
}

// ---------------------------------------------------------------- the driver

TEST(SaveDriverKills, KilledAtRandomMomentsTheMapIsAlwaysWorldAOrWorldB) {
    std::mt19937 random(testSeed());
    const int kills = countFromEnvironment("DRIVER_KILLS", sanitized ? 100 : 200);
    TempDir dir;
    const std::string play = dir.file("play");
    std::filesystem::create_directory(play);

    const std::string errors = dir.file("driver-errors");
    Driver references({CUBESHORE_SAVE_DRIVER, "references", dir.path()}, dir.path(), errors);
    const std::string timing = references.line(120);
    ASSERT_TRUE(startsWith(timing, "save-ms ")) << timing;
    ASSERT_TRUE(WIFEXITED(references.wait()));
    const double saveMs = std::atof(timing.c_str() + 8);
    const std::string a = readFile(dir.file("a.bmp")), b = readFile(dir.file("b.bmp"));
    ASSERT_EQ(a.size(), e2e::mapFileSize);
    ASSERT_EQ(b.size(), e2e::mapFileSize);
    ASSERT_NE(mapDifference(a, b), "");
    ASSERT_TRUE(writeBytes(play + "/map.bmp", a));

    // Kills spread over the first three saves of each run.
    const double window = 3 * saveMs;
    std::printf("one save takes %.1f ms; kills fall within the first %.1f ms\n", saveMs, window);
    int foundA = 0, foundB = 0, withLeftover = 0;
    for (int i = 0; i < kills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        Driver driver({CUBESHORE_SAVE_DRIVER, "loop"}, play, errors);
        const std::string notReady = driver.expectLine("ready", 120);
        ASSERT_EQ(notReady, "") << "the save driver did not start";
        sleepMs(std::uniform_real_distribution<double>(0, window)(random));
        ::kill(driver.pid, SIGKILL);
        const int status = driver.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the driver ended on its own";

        const std::string now = readFile(play + "/map.bmp");
        ASSERT_TRUE(now == a || now == b)
            << "neither A (" << mapDifference(a, now) << ") nor B (" << mapDifference(b, now) << ")";
        foundA += now == a;
        foundB += now == b;
        const std::vector<std::string> left = leftovers(play);
        withLeftover += !left.empty();
        for (const std::string& name : left)
            std::filesystem::remove(play + "/" + name);
    }
    std::printf("%d kills: world A %d times, world B %d times, a temporary file left %d times\n", kills, foundA, foundB,
                withLeftover);
}

} // namespace
} // namespace faults
