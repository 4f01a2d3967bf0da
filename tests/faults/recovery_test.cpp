// The recovery copy of unsaved changes, from outside the real game: it holds
// the edits however the game ends (a kill after the write was due, the window
// closed, "End", the end signals), goes once the world is saved, is offered
// at the next start, and is never destroyed: not by a choice on the title
// screen, a failed write, or a second game in the folder.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "faults/fault_harness.h"
#include "support/exfat_disk.h"
#include "support/folder.h"

#include <X11/Xlib.h> // after the harness: its macros clash with gtest's

namespace faults {
namespace {

const std::string keptLine = "Unsaved changes are kept in map.unsaved.bmp";
const std::string failedWriteLine = "[ERROR] Unsaved changes could not be written to map.unsaved.bmp";

class Recovery : public FaultTest {
protected:
    std::string copyPath() const { return folder.file("map.unsaved.bmp"); }

    // Starts the game over the standing world's map and the copy already in
    // the folder, and waits for the title screen.
    void launchOverMap(const LaunchOptions& options = {}) {
        ASSERT_NO_FATAL_FAILURE(launchGame(options));
        ASSERT_TRUE(game->waitForLine("Load successful!!", 60).has_value());
    }
    // "Start", then breaks the `count` wall blocks in line ahead.
    void startAndBreak(int count) {
        pressStart();
        EXPECT_TRUE(wallAhead(waitForStill("standing"))) << "not the standing world";
        for (int i = 0; i < count; ++i)
            clickAndSeeChange(1);
        waitForStill("broken");
    }
    // Waits until the file at `path` is a recovery copy of exactly the map
    // file `expected`; "" when it came, else how it differs at the end.
    std::string waitForCopy(const std::string& path, const std::string& expected, double seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string now;
        for (;;) {
            now = readFile(path);
            if (copyDifference(expected, now).empty())
                return "";
            if (std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return now.empty() ? "no file " + path : copyDifference(expected, now);
    }
    void endAndWaitForNoWindow() {
        ASSERT_NO_FATAL_FAILURE(killGame());
        ASSERT_NO_FATAL_FAILURE(waitForNoGameWindow());
    }
    // The first console line that starts with `prefix`, waiting for it; "" when none came.
    std::string waitForLineStarting(const std::string& prefix, double seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const std::vector<std::string> found = linesStartingWith(prefix);
            if (!found.empty())
                return found.front();
            if (std::chrono::steady_clock::now() > deadline || !game->running())
                return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    void recoverThenFailToWrite(bool fullDisk);
    // From play: Esc, "Return to Title", "End", and the game ends well.
    void endFromTheTitle() {
        openMenu();
        clickGL(400, 350); // "Return to Title"
        waitForPicture("title", e2e::titleShownIn);
        clickGL(400, 150); // "End"
        const std::optional<int> status = game->waitForExit(60);
        ASSERT_TRUE(status.has_value()) << "the game did not end";
        EXPECT_EQ(*status, 0);
        ASSERT_NO_FATAL_FAILURE(waitForNoGameWindow());
    }
    // A copy made from one map file, then a later start over another in its
    // place: the title says so, "Recover" plays the copy, and the save keeps
    // the map file it replaces whole, as `keptAs`, and says so.
    void recoverOverAnotherMapAndSave(const std::string& copy, const std::string& map, const std::string& keptAs) {
        const std::string other = readFile(map);
        ASSERT_NO_FATAL_FAILURE(launchOverMap());
        EXPECT_EQ(linesStartingWith("map.bmp has changed since these unsaved changes were made").size(), 1u)
            << "the console does not say the copy was made from another map";
        clickGL(625, 350); // "Recover"
        ASSERT_TRUE(game->waitForLine("Recovered the world from map.unsaved.bmp", 60).has_value());
        waitForPicture("after Recover", [](const Picture& p) { return !e2e::titleShownIn(p); });
        waitForStill("recovered");
        ASSERT_NO_FATAL_FAILURE(primeLook());
        EXPECT_EQ(saveFromMenu(), savedLine);
        EXPECT_EQ(linesStartingWith("The map that the saved world was not made from is kept as "),
                  std::vector<std::string>{"The map that the saved world was not made from is kept as " + keptAs});
        EXPECT_TRUE(readFile(folder.file(keptAs)) == other) << "the map the save replaced is not kept whole";
        EXPECT_EQ(mapDifference(e2e::mapOfCopy(copy), readFile(map)), "") << "the save is not the copy's world";
        EXPECT_EQ(copies(), std::vector<std::string>{}) << "the saved copy stayed";
        ASSERT_NO_FATAL_FAILURE(endAndWaitForNoWindow());
    }
    // The names in the folder that start with "map.unsaved".
    std::vector<std::string> copies() const {
        std::vector<std::string> names;
        for (const std::string& name : folderEntries(folder.path()))
            if (startsWith(name, "map.unsaved"))
                names.push_back(name);
        return names;
    }
    // The copy's inode, or 0 when there is none.
    ino_t copyInode() const {
        struct stat info {};
        return ::stat(copyPath().c_str(), &info) == 0 ? info.st_ino : 0;
    }
    // Waits until a write of the copy begins: true the moment its temporary
    // file is made, as the kernel tells (no poll to fall between), false when
    // the copy was replaced first, or after a minute. With `freeze` the game
    // is stopped (SIGSTOP) then, in the middle of the write, until killed.
    // Call it before the write is due (two seconds after the edit).
    bool waitForWriteToBegin(bool freeze = false) const {
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch < 0 || ::inotify_add_watch(watch, folder.path().c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
            ADD_FAILURE() << "cannot watch the folder";
            return false;
        }
        const std::string temporary = "map.unsaved.bmp.saving-";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int outcome = -1;
        alignas(inotify_event) char events[4096];
        while (outcome < 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{watch, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const ssize_t length = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; outcome < 0 && at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                const std::string name = event->len ? event->name : "";
                if (startsWith(name, temporary)) {
                    if (freeze)
                        ::kill(gamePid, SIGSTOP);
                    outcome = 1;
                } else if (name == "map.unsaved.bmp" && (event->mask & IN_MOVED_TO)) {
                    outcome = 0;
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        ::close(watch);
        return outcome == 1;
    }
    // Whether a write's temporary file is in the folder.
    bool writeUnderWay() const {
        for (const std::string& name : copies())
            if (startsWith(name, "map.unsaved.bmp.saving-"))
                return true;
        return false;
    }
};

TEST_F(Recovery, KilledAfterTheWritesWereDueTheCopyHoldsTheEditsAndTheMapIsUntouched) {
    const std::string old = standingWorldMap();
    ASSERT_NO_FATAL_FAILURE(writeMap(old));
    ASSERT_NO_FATAL_FAILURE(launchOverMap());
    ASSERT_NO_FATAL_FAILURE(startAndBreak(2));
    // The write is due a few seconds after the edits; the game says so once.
    ASSERT_TRUE(game->waitForLine(keptLine, 60).has_value());
    EXPECT_EQ(waitForCopy(copyPath(), standingWorldMap(2)), "");
    // A later edit, the platform block underfoot, goes into the next write.
    const std::string later = mapFileOf([](int x, int y, int z) {
        const std::vector<CellPos>& wall = wallCellsBrokenFirst();
        for (const CellPos& c : wall)
            if (x == c.x && y == c.y && z == c.z)
                return 0;
        return x == 64 && y == 15 && z == 63 ? 0 : standingWorld(x, y, z);
    });
    ASSERT_NO_FATAL_FAILURE(primeLook());
    lookStraightDown();
    clickAndSeeChange(1);
    EXPECT_EQ(waitForCopy(copyPath(), later), "");
    ASSERT_NO_FATAL_FAILURE(endAndWaitForNoWindow());
    EXPECT_EQ(copyDifference(later, readFile(copyPath())), "") << "the kill changed the copy";
    EXPECT_EQ(mapDifference(old, readFile(mapPath())), "") << "map.bmp changed without a save";
    EXPECT_EQ(strayFiles(), (std::vector<std::string>{"map.bmp", "map.unsaved.bmp"}));
}

struct Ending {
    const char* what;
    std::function<void(Recovery&)> end;
    int status;
};

TEST_F(Recovery, EveryWayTheGameEndsKeepsAnEditMadeJustBefore) {
    const Ending endings[] = {
        {"the window closed", [](Recovery& t) { t.closeWindow(0); }, 0},
        {"SIGTERM", [](Recovery& t) { ::kill(t.gamePid, SIGTERM); }, 128 + SIGTERM},
        {"SIGINT", [](Recovery& t) { ::kill(t.gamePid, SIGINT); }, 128 + SIGINT},
        {"SIGHUP", [](Recovery& t) { ::kill(t.gamePid, SIGHUP); }, 128 + SIGHUP},
        // The server drops the game's connection, as when the X server goes away.
        {"the X connection lost",
         [](Recovery& t) {
             XKillClient(t.display->x(), t.window);
             XFlush(t.display->x());
         },
         1},
        {"\"End\" on the title screen",
         [](Recovery& t) {
             t.tapKey("Escape");
             t.clickGL(400, 350); // "Return to Title"
             t.waitForPicture("title", e2e::titleShownIn);
             t.clickGL(400, 150); // "End"
         },
         0},
    };
    const std::string old = standingWorldMap();
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.what);
        std::filesystem::remove(copyPath());
        ASSERT_NO_FATAL_FAILURE(writeMap(old));
        ASSERT_NO_FATAL_FAILURE(launchOverMap());
        ASSERT_NO_FATAL_FAILURE(startAndBreak(1));
        e.end(*this);
        const std::optional<int> status = game->waitForExit(60);
        ASSERT_TRUE(status.has_value()) << "the game did not end";
        EXPECT_EQ(*status, e.status);
        // Written on the way out (or just before): the one broken block.
        EXPECT_EQ(copyDifference(standingWorldMap(1), readFile(copyPath())), "");
        EXPECT_EQ(mapDifference(old, readFile(mapPath())), "") << "map.bmp changed without a save";
        EXPECT_EQ(strayFiles(), (std::vector<std::string>{"map.bmp", "map.unsaved.bmp"}));
        // Printed by the write on the way out, or by one just before.
        EXPECT_TRUE(game->waitForLine(keptLine, 1).has_value()) << "the console does not say where the changes are";
        EXPECT_LE(linesStartingWith("Unsaved").size(), 2u);
        ASSERT_NO_FATAL_FAILURE(waitForNoGameWindow());
    }
}

// The game ends while the write of the copy is under way: the final write
// waits for it and must still say where the changes are, as the next frame
// would have.
TEST_F(Recovery, EndedWhileTheCopyIsBeingWrittenTheConsoleStillSaysWhereTheChangesAre) {
    const std::string old = standingWorldMap();
    ASSERT_NO_FATAL_FAILURE(writeMap(old));
    ASSERT_NO_FATAL_FAILURE(launchOverMap());
    pressStart();
    EXPECT_TRUE(wallAhead(waitForStill("standing"))) << "not the standing world";
    clickInPlace(1);
    // The game is stopped the moment the write begins and sent the signal
    // there: let go on, it takes the signal with the write under way, before
    // any frame could report the write.
    ASSERT_TRUE(waitForWriteToBegin(true)) << "no write was seen under way";
    ::kill(gamePid, SIGTERM);
    ::kill(gamePid, SIGCONT);
    const std::optional<int> status = game->waitForExit(60);
    ASSERT_TRUE(status.has_value()) << "the game did not end";
    EXPECT_EQ(*status, 128 + SIGTERM);
    EXPECT_EQ(copyDifference(standingWorldMap(1), readFile(copyPath())), "");
    EXPECT_EQ(mapDifference(old, readFile(mapPath())), "") << "map.bmp changed without a save";
    EXPECT_EQ(linesStartingWith("Unsaved"), std::vector<std::string>{keptLine});
    ASSERT_NO_FATAL_FAILURE(waitForNoGameWindow());
}

// In a world of stone in every cell "Start" lifts the player onto its
// ceiling, as building a tower to the top does. The cell in front of the
// block looked at there lies outside the world: placing is no edit, so
// nothing is kept or said; breaking the block is kept cell for cell.
TEST_F(Recovery, APlacementAgainstTheCeilingIsNoEditAndABreakThereIsKept) {
    const std::string stone = mapFileOf([](int, int, int) { return 3; });
    ASSERT_NO_FATAL_FAILURE(writeMap(stone));
    const auto onTheCeilingLookingDown = [&] {
        ASSERT_NO_FATAL_FAILURE(launchOverMap());
        pressStart();
        waitForStill("on the ceiling");
        ASSERT_NO_FATAL_FAILURE(primeLook());
        ASSERT_NO_FATAL_FAILURE(look(0, 100, 4)); // 40 degrees down, at the top layer's blocks
        waitForStill("looking down");
    };
    ASSERT_NO_FATAL_FAILURE(onTheCeilingLookingDown());
    clickInPlace(3); // handled before the keys and clicks that end the game
    ASSERT_NO_FATAL_FAILURE(endFromTheTitle());
    EXPECT_EQ(linesStartingWith("Unsaved"), std::vector<std::string>{}) << "a placement outside the world was kept";
    EXPECT_EQ(strayFiles(), std::vector<std::string>{"map.bmp"});
    EXPECT_TRUE(readFile(mapPath()) == stone);

    ASSERT_NO_FATAL_FAILURE(onTheCeilingLookingDown());
    clickAndSeeChange(1);
    ASSERT_NO_FATAL_FAILURE(endFromTheTitle());
    EXPECT_EQ(linesStartingWith("Unsaved"), std::vector<std::string>{keptLine});
    const e2e::MapCells copy = e2e::decodeMap(e2e::mapOfCopy(readFile(copyPath())));
    ASSERT_TRUE(copy.valid()) << "no whole copy was kept";
    std::vector<std::string> changed;
    for (int x = 0; x < e2e::worldSize; ++x)
        for (int y = 0; y < e2e::worldSize; ++y)
            for (int z = 0; z < e2e::worldSize; ++z)
                if (copy.at(x, y, z) != 3)
                    changed.push_back(std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + ": " +
                                      std::to_string(copy.at(x, y, z)));
    ASSERT_EQ(changed.size(), 1u) << "the copy is not the world with one block broken";
    EXPECT_NE(changed[0].find(", 127, "), std::string::npos) << changed[0];
    EXPECT_NE(changed[0].find(": 0"), std::string::npos) << changed[0];
    EXPECT_TRUE(readFile(mapPath()) == stone);
}

// The copy was made from one map; before the next start another world took
// map.bmp's place (another game's, one generated anew). Neither is lost.
TEST_F(Recovery, ACopyOfAnotherMapIsSaidToBeAndItsSaveKeepsTheMapItReplaces) {
    ASSERT_NO_FATAL_FAILURE(writeMap(standingWorldMap()));
    ASSERT_NO_FATAL_FAILURE(launchOverMap());
    ASSERT_NO_FATAL_FAILURE(startAndBreak(1));
    ASSERT_TRUE(game->waitForLine(keptLine, 60).has_value());
    // Ended after the copy was written: the console says again where the changes are.
    ASSERT_NO_FATAL_FAILURE(endFromTheTitle());
    EXPECT_EQ(linesStartingWith("Unsaved"), (std::vector<std::string>{keptLine, keptLine}));
    const std::string copy = readFile(copyPath());
    ASSERT_EQ(copyDifference(standingWorldMap(1), copy), "");

    const std::string newer = mapFileOf([](int x, int y, int z) {
        return x == 62 && y == 17 && z == 64 ? 5 : standingWorld(x, y, z); // a block the copy lacks
    });
    ASSERT_NO_FATAL_FAILURE(writeMap(newer));
    ASSERT_NO_FATAL_FAILURE(recoverOverAnotherMapAndSave(copy, mapPath(), "map.replaced.bmp"));
}

// The copy was made while map.bmp could not be loaded (a link to a disk not
// mounted: the game played a new flat world); then the disk is back.
TEST_F(Recovery, ACopyMadeWhileTheMapWasMissingIsSaidToBeOfAnotherMapOnceItIsBack) {
    ASSERT_EQ(::symlink("disk/map.bmp", mapPath().c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(launchGame());
    ASSERT_TRUE(game->waitForLine("Load failed... Generating new world.", 60).has_value());
    pressStart();
    waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());
    lookStraightDown();
    clickAndSeeChange(1); // the floor block underfoot
    ASSERT_TRUE(game->waitForLine(keptLine, 60).has_value());
    ASSERT_NO_FATAL_FAILURE(killGame());
    ASSERT_NO_FATAL_FAILURE(waitForNoGameWindow());
    const std::string copy = readFile(copyPath());
    ASSERT_EQ(e2e::changesFromFlatWorld(e2e::decodeMap(e2e::mapOfCopy(copy))).size(), 1u);

    std::filesystem::create_directory(folder.file("disk"));
    ASSERT_TRUE(writeBytes(folder.file("disk/map.bmp"), standingWorldMap()));
    ASSERT_NO_FATAL_FAILURE(recoverOverAnotherMapAndSave(copy, folder.file("disk/map.bmp"), "disk/map.replaced.bmp"));
    EXPECT_TRUE(std::filesystem::is_symlink(mapPath())) << "the link to the disk is gone";
}

// The README's way back to an older copy, done while a game plays: the copy
// renamed to map.unsaved.bmp is set aside whole by the game's next write,
// under a name the console and the screen say.
TEST_F(Recovery, ACopyRenamedToTheSharedNameDuringPlaySurvivesTheNextWrite) {
    const std::string map = standingWorldMap(), older = copyFileOf(mapFileOf(flatWorld), &map);
    ASSERT_NO_FATAL_FAILURE(writeMap(map));
    ASSERT_NO_FATAL_FAILURE(launchOverMap());
    ASSERT_NO_FATAL_FAILURE(startAndBreak(1));
    ASSERT_TRUE(game->waitForLine(keptLine, 60).has_value());
    ASSERT_TRUE(writeBytes(folder.file("older.bmp"), older));
    ASSERT_EQ(::rename(folder.file("older.bmp").c_str(), copyPath().c_str()), 0);
    EXPECT_TRUE(holeAhead(clickAndSeeChange(1))) << "the second wall block did not break";
    const std::string said = waitForLineStarting("The file that was at map.unsaved.bmp, written ");
    ASSERT_NE(said, "") << "the write did not say it set the renamed copy aside";
    const std::string kept = said.substr(said.rfind(' ') + 1);
    EXPECT_TRUE(startsWith(kept, "map.unsaved-")) << said;
    EXPECT_EQ(waitForCopy(copyPath(), standingWorldMap(2)), "");
    ASSERT_NO_FATAL_FAILURE(endAndWaitForNoWindow());
    EXPECT_TRUE(readFile(folder.file(kept)) == older) << "the renamed copy was not kept whole";
    EXPECT_TRUE(readFile(mapPath()) == map);
}

// The folder is an exFAT stick through FUSE, which has no hard links and no
// no-replace renames: the save after recovering a copy of another map still
// keeps the map it replaces, whole.
TEST_F(Recovery, OnAnExfatStickTheSaveAfterRecoverKeepsTheMapItReplaces) {
    if (!ExfatDisk::fuseAvailable())
        GTEST_SKIP() << "this machine has no /dev/fuse: exFAT through FUSE cannot be tried";
    ExfatDisk stick(folder.path());
    ASSERT_EQ(stick.failure(), "");
    ASSERT_NO_FATAL_FAILURE(copyPictures()); // the stick has no symbolic links
    const std::string map = standingWorldMap(), copy = copyFileOf(standingWorldMap(1), &map);
    ASSERT_NO_FATAL_FAILURE(writeMap(mapFileOf([](int x, int y, int z) {
        return x == 62 && y == 17 && z == 64 ? 5 : standingWorld(x, y, z); // a block the copy lacks
    })));
    ASSERT_TRUE(writeBytes(copyPath(), copy));
    ASSERT_NO_FATAL_FAILURE(recoverOverAnotherMapAndSave(copy, mapPath(), "map.replaced.bmp"));
}

TEST_F(Recovery, SavingRemovesTheCopyAndNothingIsLeftToKeep) {
    ASSERT_NO_FATAL_FAILURE(writeMap(standingWorldMap()));
    ASSERT_NO_FATAL_FAILURE(launchOverMap());
    ASSERT_NO_FATAL_FAILURE(startAndBreak(1));
    ASSERT_TRUE(game->waitForLine(keptLine, 60).has_value());
    ASSERT_NO_FATAL_FAILURE(primeLook());
    EXPECT_EQ(saveFromMenu(), savedLine);
    EXPECT_EQ(mapDifference(standingWorldMap(1), readFile(mapPath())), "");
    EXPECT_EQ(copies(), std::vector<std::string>{}) << "the saved world's copy is still there";
    const std::size_t mark = game->lineCount();
    const std::optional<int> status = closeWindow();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(strayFiles(), std::vector<std::string>{"map.bmp"});
    EXPECT_EQ(game->lines().size(), mark) << "the game printed something on its way out";
}

TEST_F(Recovery, RecoverPlaysTheCopyAndStartSetsItAsideUnderANameOfItsOwn) {
    const std::string old = standingWorldMap(), unsaved = standingWorldMap(2);
    const std::string unsavedCopy = copyFileOf(unsaved, &old);
    ASSERT_NO_FATAL_FAILURE(writeMap(old));
    ASSERT_TRUE(writeBytes(copyPath(), unsavedCopy));
    const auto copyTime = std::filesystem::last_write_time(copyPath());

    // "End" on the title screen leaves the copy where it is.
    ASSERT_NO_FATAL_FAILURE(launchOverMap());
    EXPECT_NE(waitForLineStarting("Unsaved changes found in map.unsaved.bmp, written "), "")
        << "the console does not mention the copy";
    // A white button right of "Start", and the note at the top.
    waitForPicture("title with a copy", [](const Picture& p) {
        const e2e::Rgb button = p.mean(e2e::glRect(530, 305, 560, 395));
        return button.r > 240 && button.g > 240 && button.b > 240;
    });
    clickGL(400, 150); // "End"
    ASSERT_TRUE(game->waitForExit(60).has_value());
    EXPECT_TRUE(readFile(copyPath()) == unsavedCopy);
    EXPECT_EQ(std::filesystem::last_write_time(copyPath()), copyTime);
    ASSERT_NO_FATAL_FAILURE(waitForNoGameWindow());

    // "Recover" plays the copy's world; saving it writes that world, cell
    // for cell, and then the copy goes.
    ASSERT_NO_FATAL_FAILURE(launchOverMap());
    clickGL(625, 350); // "Recover"
    ASSERT_TRUE(game->waitForLine("Recovered the world from map.unsaved.bmp", 60).has_value());
    waitForPicture("after Recover", [](const Picture& p) { return !e2e::titleShownIn(p); });
    EXPECT_TRUE(holeAhead(waitForStill("recovered"))) << "the world shown is not the copy's";
    EXPECT_TRUE(readFile(mapPath()) == old) << "Recover wrote map.bmp";
    ASSERT_NO_FATAL_FAILURE(primeLook());
    EXPECT_EQ(saveFromMenu(), savedLine);
    EXPECT_EQ(mapDifference(unsaved, readFile(mapPath())), "");
    EXPECT_EQ(copies(), std::vector<std::string>{});
    ASSERT_NO_FATAL_FAILURE(endAndWaitForNoWindow());

    // "Start" plays map.bmp and sets the copy aside, whole; new edits make a new copy.
    ASSERT_NO_FATAL_FAILURE(writeMap(old));
    ASSERT_TRUE(writeBytes(copyPath(), unsavedCopy));
    ASSERT_NO_FATAL_FAILURE(launchOverMap());
    ASSERT_NO_FATAL_FAILURE(startAndBreak(1));
    const std::vector<std::string> aside = linesStartingWith("The unsaved changes of ");
    ASSERT_EQ(aside.size(), 1u);
    const std::vector<std::string> names = copies();
    ASSERT_EQ(names.size(), 1u) << "the copy was not set aside, or not alone";
    EXPECT_TRUE(startsWith(names[0], "map.unsaved-") &&
                names[0].size() == std::string("map.unsaved-20261214-183012.bmp").size())
        << names[0];
    EXPECT_NE(aside[0].find(" are kept as " + names[0]), std::string::npos) << aside[0];
    EXPECT_TRUE(readFile(folder.file(names[0])) == unsavedCopy) << "the copy set aside differs";
    EXPECT_EQ(waitForCopy(copyPath(), standingWorldMap(1)), "") << "the new edit made no new copy";
    EXPECT_TRUE(readFile(folder.file(names[0])) == unsavedCopy) << "the new copy overwrote the one set aside";
    EXPECT_TRUE(readFile(mapPath()) == old);
    ASSERT_NO_FATAL_FAILURE(endAndWaitForNoWindow());

    // The next start offers the newer copy and names the one set aside.
    ASSERT_NO_FATAL_FAILURE(launchOverMap());
    EXPECT_EQ(linesStartingWith("Unsaved changes found in map.unsaved.bmp, written ").size(), 1u);
    const std::vector<std::string> more = linesStartingWith("More unsaved changes are kept in ");
    ASSERT_EQ(more.size(), 1u) << "the copy set aside is not named";
    EXPECT_TRUE(startsWith(more[0], "More unsaved changes are kept in " + names[0] + ", written ")) << more[0];
}

TEST_F(Recovery, ACopyTheGameCannotLoadIsKeptAsideAndNoted) {
    ASSERT_NO_FATAL_FAILURE(writeMap(standingWorldMap()));
    const std::string broken = "BM not a map at all";
    ASSERT_TRUE(writeBytes(copyPath(), broken));
    ASSERT_NO_FATAL_FAILURE(launchOverMap());
    ASSERT_TRUE(
        game->waitForLine("The recovery copy that could not be loaded is kept as map.unsaved.unloadable.bmp", 60)
            .has_value());
    EXPECT_EQ(linesStartingWith("[ERROR] Bad recovery copy: map.unsaved.bmp: ").size(), 1u);
    EXPECT_TRUE(readFile(folder.file("map.unsaved.unloadable.bmp")) == broken);
    // The game plays map.bmp and keeps its own edits under the usual name.
    ASSERT_NO_FATAL_FAILURE(startAndBreak(1));
    EXPECT_EQ(waitForCopy(copyPath(), standingWorldMap(1)), "");
    EXPECT_TRUE(readFile(folder.file("map.unsaved.unloadable.bmp")) == broken);
}

// The player recovers a copy, then the copy cannot be written again: a full
// disk (map and copy take 4 of its 5 MB) or a folder the player may not write.
// The failure is said once; the map and the previous copy stay; play goes on.
void Recovery::recoverThenFailToWrite(bool fullDisk) {
    const std::string old = standingWorldMap(), previous = copyFileOf(standingWorldMap(2), &old);
    LaunchOptions options;
    if (fullDisk) {
        if (!mountSmallDisk("5m"))
            GTEST_SKIP() << "mounting a small disk is not permitted here: a full disk cannot be tried";
    } else {
        options.user = nobody;
    }
    ASSERT_NO_FATAL_FAILURE(writeMap(old));
    ASSERT_TRUE(writeBytes(copyPath(), previous));
    ASSERT_EQ(::chmod(copyPath().c_str(), 0644), 0);
    ASSERT_EQ(::chmod(mapPath().c_str(), 0644), 0);
    if (!fullDisk) {
        ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    }
    ASSERT_NO_FATAL_FAILURE(launchOverMap(options));
    clickGL(625, 350); // "Recover"
    ASSERT_TRUE(game->waitForLine("Recovered the world from map.unsaved.bmp", 60).has_value());
    waitForPicture("after Recover", [](const Picture& p) { return !e2e::titleShownIn(p); });
    EXPECT_TRUE(holeAhead(waitForStill("recovered"))) << "not the copy's world";
    ASSERT_NO_FATAL_FAILURE(primeLook());
    lookStraightDown();
    clickAndSeeChange(1); // the platform underfoot
    ASSERT_TRUE(game->waitForLine(failedWriteLine, 60).has_value());
    // A note in the problem colour at the top.
    waitForPicture("the note", [](const Picture& p) {
        return p.count(e2e::messageBand(),
                       [](const e2e::Rgb& c) { return c.r > 200 && c.g > 100 && c.g < 200 && c.b < 100; }) > 30;
    });
    EXPECT_TRUE(readFile(mapPath()) == old);
    EXPECT_TRUE(readFile(copyPath()) == previous) << "the previous copy changed";
    EXPECT_EQ(strayFiles(), (std::vector<std::string>{"map.bmp", "map.unsaved.bmp"}));
    // Play goes on: the player fell to the floor, which breaks too.
    waitForStill("fallen");
    clickAndSeeChange(1);
    // The game ends with the final write failing too, and says so.
    const std::optional<int> status = closeWindow();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(linesStartingWith("[ERROR] Unsaved"), (std::vector<std::string>{failedWriteLine, failedWriteLine}))
        << "the failure is not said once in play and once at the end";
    EXPECT_TRUE(readFile(mapPath()) == old);
    EXPECT_TRUE(readFile(copyPath()) == previous);
    EXPECT_EQ(strayFiles(), (std::vector<std::string>{"map.bmp", "map.unsaved.bmp"}));
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
}

TEST_F(Recovery, FullDiskFailsTheWriteAndLeavesTheMapAndThePreviousCopy) { recoverThenFailToWrite(true); }

TEST_F(Recovery, ReadOnlyFolderFailsTheWriteAndLeavesTheMapAndThePreviousCopy) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "running the game as another user needs root";
    recoverThenFailToWrite(false);
}

TEST_F(Recovery, ASecondGameInTheFolderKeepsItsChangesUnderItsOwnName) {
    // This test holds the folder as a running game does, with a copy of its own.
    const int held = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const std::string map = standingWorldMap(), others = copyFileOf(standingWorldMap(2), &map);
    ASSERT_NO_FATAL_FAILURE(writeMap(map));
    ASSERT_TRUE(writeBytes(copyPath(), others));

    ASSERT_NO_FATAL_FAILURE(launchOverMap());
    EXPECT_EQ(linesStartingWith("Unsaved changes found"), std::vector<std::string>{})
        << "the running game's copy was offered";
    ASSERT_NO_FATAL_FAILURE(startAndBreak(1));
    const std::string prefix = "Unsaved changes are kept in map.unsaved-";
    const std::string kept = waitForLineStarting(prefix);
    ASSERT_NE(kept, "") << "the second game did not keep its changes";
    const std::string own = kept.substr(std::string("Unsaved changes are kept in ").size());
    EXPECT_NE(own.find("-p" + std::to_string(gamePid) + ".bmp"), std::string::npos) << own;
    EXPECT_EQ(waitForCopy(folder.file(own), standingWorldMap(1)), "");
    const std::optional<int> status = closeWindow();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(readFile(copyPath()) == others) << "the second game destroyed the first one's copy";
    EXPECT_EQ(copyDifference(standingWorldMap(1), readFile(folder.file(own))), "");
    ASSERT_NO_FATAL_FAILURE(waitForNoGameWindow());

    // The first game gone too, the next game alone in the folder offers the
    // newest copy, the second game's, and names the other.
    ::close(held);
    ASSERT_NO_FATAL_FAILURE(launchOverMap());
    const std::vector<std::string> found = linesStartingWith("Unsaved changes found in ");
    ASSERT_EQ(found.size(), 1u) << "no copy was offered";
    EXPECT_TRUE(startsWith(found[0], "Unsaved changes found in " + own + ", written ")) << found[0];
    const std::vector<std::string> more = linesStartingWith("More unsaved changes are kept in ");
    ASSERT_EQ(more.size(), 1u);
    EXPECT_TRUE(startsWith(more[0], "More unsaved changes are kept in map.unsaved.bmp, written ")) << more[0];
    EXPECT_EQ(linesStartingWith("\"Recover\" plays them; \"Start\" plays map.bmp and leaves them where they are")
                  .size(),
              1u);
    clickGL(625, 350); // "Recover"
    ASSERT_TRUE(game->waitForLine("Recovered the world from " + own, 60).has_value());
    // The game is to keep its copy at the shared name: the older copy there goes aside, whole.
    const std::vector<std::string> aside = linesStartingWith("The unsaved changes of ");
    ASSERT_EQ(aside.size(), 1u);
    const std::string asideName = aside[0].substr(aside[0].rfind(' ') + 1);
    EXPECT_TRUE(startsWith(asideName, "map.unsaved-")) << aside[0];
    ASSERT_NO_FATAL_FAILURE(endAndWaitForNoWindow());
    EXPECT_TRUE(readFile(folder.file(asideName)) == others);
    EXPECT_FALSE(fileExists(copyPath()));
    EXPECT_EQ(copyDifference(standingWorldMap(1), readFile(folder.file(own))), "");
}

// Another game in the folder starts and ends by itself, without input:
// whether it offered a copy, and which. It ends by the end signal, sent once
// it has one (after its copies were looked at), so that it has said all.
std::string offeredByAnotherGame(const std::string& folder, const std::string& display) {
    e2e::GameProcess other(CUBESHORE_REAL_GAME, folder, display);
    if (!other.started() || !other.waitForLine("Load successful!!", 60))
        return "the other game did not load";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (bool handled = false; !handled;) {
        std::ifstream status("/proc/" + std::to_string(other.id()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (startsWith(line, "SigCgt:"))
                handled = (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
        if (std::chrono::steady_clock::now() > deadline)
            return "the other game never took the end signal";
        if (!handled)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    other.sendSignal(SIGTERM);
    if (!other.waitForExit(60))
        return "the other game did not end";
    for (const std::string& line : other.lines())
        if (startsWith(line, "Unsaved changes found in "))
            return line;
    return "";
}

// A game in a PID namespace of its own (a sandbox, a container) keeps its
// copy under a name of its own: the next game in the folder does not offer
// it while it runs, whatever its process id is there, and offers it once
// it is killed. What tells is the lock the running game holds on its copy.
TEST_F(Recovery, ACopyOfAGameInItsOwnProcessIdsIsOfferedOnlyOnceItIsKilled) {
    if (std::system("unshare --pid --fork --kill-child true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "this machine gives no PID namespace (unshare --pid --fork fails)";
    // This test holds the folder as a first game does: the game below is a second one.
    const int held = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    ASSERT_NO_FATAL_FAILURE(writeMap(standingWorldMap()));
    LaunchOptions sandboxed;
    sandboxed.ownProcessIds = true;
    ASSERT_NO_FATAL_FAILURE(launchOverMap(sandboxed));
    ASSERT_NO_FATAL_FAILURE(startAndBreak(1));
    const std::string kept = waitForLineStarting("Unsaved changes are kept in map.unsaved-");
    ASSERT_NE(kept, "") << "the sandboxed game did not keep its changes";
    const std::string own = kept.substr(std::string("Unsaved changes are kept in ").size());
    EXPECT_EQ(waitForCopy(folder.file(own), standingWorldMap(1)), "");
    ::close(held); // the first game ends

    EXPECT_EQ(offeredByAnotherGame(folder.path(), display->name()), "")
        << "the copy of a game that still runs was offered";
    EXPECT_TRUE(game->running());
    ASSERT_NO_FATAL_FAILURE(endAndWaitForNoWindow());
    const std::string offered = offeredByAnotherGame(folder.path(), display->name());
    EXPECT_TRUE(startsWith(offered, "Unsaved changes found in " + own + ", written ")) << offered;
    EXPECT_EQ(copyDifference(standingWorldMap(1), readFile(folder.file(own))), "");
}

// A folder shared through a group: the copy there is another member's, which
// this player may read but not replace. Recovered, the world's changes go
// under a name of this game's own at once, and survive a kill.
TEST_F(Recovery, AfterRecoveringAnotherPlayersCopyTheChangesAreKeptUnderTheGamesOwnName) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "running the game as other users needs root";
    // Users and a group that exist only as numbers: the system needs no more.
    constexpr uid_t owner = 64101, member = 64102;
    constexpr gid_t shared = 64100;
    const std::string map = standingWorldMap(), theirs = copyFileOf(standingWorldMap(1), &map);
    ASSERT_NO_FATAL_FAILURE(writeMap(map));
    ASSERT_TRUE(writeBytes(copyPath(), theirs));
    for (const auto& [path, mode] : {std::pair{mapPath(), 0660}, {copyPath(), 0640}, {folder.path(), 0770}}) {
        ASSERT_EQ(::chown(path.c_str(), owner, shared), 0) << path;
        ASSERT_EQ(::chmod(path.c_str(), mode_t(mode)), 0) << path;
    }
    LaunchOptions asMember;
    asMember.user = member;
    asMember.groups = {shared};
    ASSERT_NO_FATAL_FAILURE(launchOverMap(asMember));
    clickGL(625, 350); // "Recover"
    ASSERT_TRUE(game->waitForLine("Recovered the world from map.unsaved.bmp", 60).has_value());
    waitForPicture("after Recover", [](const Picture& p) { return !e2e::titleShownIn(p); });
    waitForStill("recovered");
    EXPECT_TRUE(holeAhead(clickAndSeeChange(1))) << "the second wall block did not break";
    const std::string kept = waitForLineStarting("Unsaved changes are kept in ");
    const std::string own = kept.substr(std::min(kept.size(), std::string("Unsaved changes are kept in ").size()));
    EXPECT_NE(own.find("-p" + std::to_string(gamePid) + ".bmp"), std::string::npos) << kept;
    EXPECT_EQ(waitForCopy(folder.file(own), standingWorldMap(2)), "");
    ASSERT_NO_FATAL_FAILURE(endAndWaitForNoWindow());
    EXPECT_EQ(linesStartingWith("[ERROR]"), std::vector<std::string>{});
    EXPECT_EQ(copyDifference(standingWorldMap(2), readFile(folder.file(own))), "") << "the kill cost the changes";
    EXPECT_TRUE(readFile(copyPath()) == theirs) << "the other player's copy changed";
    EXPECT_TRUE(readFile(mapPath()) == map);
}

#ifdef CUBESHORE_SANITIZE
constexpr int normalKills = 5;
#else
constexpr int normalKills = 12;
#endif

TEST_F(Recovery, KillsAtRandomMomentsOfAWriteLeaveThePreviousOrTheNewCopyWhole) {
    std::mt19937 random(testSeed());
    const int kills = countFromEnvironment("RECOVERY_KILLS", normalKills);
    const std::string map = standingWorldMap();
    const std::string previous = copyFileOf(standingWorldMap(1), &map), newer = copyFileOf(standingWorldMap(2), &map);
    ASSERT_NO_FATAL_FAILURE(writeMap(map));
    using Clock = std::chrono::steady_clock;
    // Recovers the previous copy and breaks the second wall block: the next
    // write is due a moment later. Returns when the click was sent.
    const auto recoverAndBreak = [&]() {
        EXPECT_TRUE(writeBytes(copyPath(), previous));
        launchOverMap();
        clickGL(625, 350); // "Recover"
        EXPECT_TRUE(game->waitForLine("Recovered the world from map.unsaved.bmp", 60).has_value());
        waitForPicture("after Recover", [](const Picture& p) { return !e2e::titleShownIn(p); });
        waitForStill("recovered");
        clickInPlace(1);
    };

    // The twin run: how long a write takes, from its temporary file to the copy in place.
    recoverAndBreak();
    ASSERT_FALSE(HasFailure());
    const ino_t old = copyInode(); // before the write can end, which gives the copy another inode
    ASSERT_TRUE(waitForWriteToBegin()) << "no write was seen under way";
    const Clock::time_point begun = Clock::now();
    while (copyInode() == old && Clock::now() - begun < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_NE(copyInode(), old) << "the write did not end";
    const double writeMs = std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
    std::string now = readFile(copyPath());
    ASSERT_EQ(mapDifference(newer, now), "");
    ASSERT_NO_FATAL_FAILURE(endAndWaitForNoWindow());
    // Kills from the moment the write is seen under way to a little after it ends.
    const double from = 0, to = 1.2 * writeMs + 2;
    std::printf("a write took %.1f ms once seen; kills within %.1f ms of seeing one\n", writeMs, to);

    // The first kill (and, while none has yet, one more of up to five) stops
    // the game the moment the write begins and kills it there: the test
    // proves its point about a write cut short whatever the machine's speed.
    constexpr int moreTries = 5;
    int foundPrevious = 0, foundNew = 0, cutShort = 0;
    for (int i = 0; i < kills || (cutShort == 0 && i < kills + moreTries); ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        const bool atTheStart = i == 0 || i >= kills;
        // Spread evenly over the window, each at a random moment of its share.
        const double share = (to - from) / kills;
        const double delay = atTheStart ? 0 : from + share * (i + std::uniform_real_distribution<double>(0, 1)(random));
        recoverAndBreak();
        ASSERT_FALSE(HasFailure());
        const bool seen = waitForWriteToBegin(atTheStart);
        if (atTheStart)
            std::printf("kill %2d: %s\n", i,
                        seen && writeUnderWay() ? "the game stopped in the middle of a write"
                                                : "the write already done");
        else
            std::printf("kill %2d: %s, %.1f ms later\n", i, seen ? "a write seen under way" : "the write already done",
                        delay);
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delay));
        ASSERT_NO_FATAL_FAILURE(endAndWaitForNoWindow());
        now = readFile(copyPath());
        ASSERT_TRUE(now == previous || now == newer) << "neither the previous copy (" << mapDifference(previous, now)
                                                     << ") nor the new one (" << mapDifference(newer, now) << ")";
        foundPrevious += now == previous;
        foundNew += now == newer;
        EXPECT_TRUE(readFile(mapPath()) == standingWorldMap());
        // A write cut short leaves its temporary file: counted, then cleared.
        for (const std::string& name : copies())
            if (startsWith(name, "map.unsaved.bmp.saving-")) {
                ++cutShort;
                std::filesystem::remove(folder.file(name));
            }
    }
    std::printf("%d kills: the previous copy %d times (%d with a write cut short), the new one %d times\n", kills,
                foundPrevious, cutShort, foundNew);
    EXPECT_GT(cutShort, 0) << "no kill landed in the middle of a write: the test proved nothing about one";
}

} // namespace
} // namespace faults
