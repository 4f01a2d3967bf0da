// Saves that the system refuses, from outside the game: a full disk, and a
// player who may not write the folder or the map. Each time the game says
// "Failed to save the world.", the old map stays exactly as it was, no
// temporary file is left behind, and the game goes on.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "faults/fault_harness.h"

namespace faults {
namespace {

class SaveFaults : public FaultTest {
protected:
    // From the title: "Start", and the player stands still before the wall.
    Picture startBeforeTheWall() {
        pressStart();
        const Picture standing = waitForStill("standing");
        EXPECT_TRUE(wallAhead(standing)) << "no wall ahead: the map was not loaded";
        return standing;
    }
    // Breaks the wall block under the crosshair; the picture once it is still.
    Picture breakAhead() {
        clickAndSeeChange(1);
        return waitForStill("block broken");
    }
    // Esc from the menu: the game as it was before the menu, below the band
    // of messages (where a failed write of the recovery copy may be noted).
    void backToPlay(const Picture& playing) {
        tapKey("Escape");
        const Picture back =
            waitForPicture("back to play", [&](const Picture& p) { return !e2e::menuShownIn(p, playing); });
        const Rect belowBand{0, 80, e2e::windowWidth, e2e::windowHeight - 80};
        EXPECT_EQ(back.difference(playing, belowBand), 0) << "the game looks different after the menu";
    }
    // The map is `expected` and no temporary file of the save is left. Until
    // a save succeeds the recovery copy of the unsaved edits may be there
    // too, wherever the player can write the folder: it is the game's own,
    // not a leftover of the save; so may a write of it under way, or one cut
    // off when the folder was taken away while it wrote. Once `saved`, the
    // game has cleared them all.
    void expectMapIntact(const std::string& expected, bool saved = false) {
        EXPECT_EQ(mapDifference(expected, readFile(mapPath())), "") << "the map is not the one expected";
        const std::string copy = "map.unsaved.bmp", temporary = copy + ".saving-";
        std::vector<std::string> names = strayFiles();
        if (!saved)
            names.erase(std::remove_if(names.begin(), names.end(),
                                       [&](const std::string& name) {
                                           return name == copy ||
                                                  (startsWith(name, temporary) && name.size() == temporary.size() + 6);
                                       }),
                        names.end());
        EXPECT_EQ(names, std::vector<std::string>{"map.bmp"}) << "a file was left behind";
    }
};

TEST_F(SaveFaults, FullDiskRefusesTheSaveKeepsTheOldMapAndTheGameGoesOn) {
    const std::string old = standingWorldMap();
    // The old map takes 2 of the disk's 3 MB: a new map of the same size cannot fit.
    if (!mountSmallDisk("3m"))
        GTEST_SKIP() << "mounting a small disk is not permitted here: a full disk cannot be tried";
    ASSERT_NO_FATAL_FAILURE(writeMap(old));
    ASSERT_NO_FATAL_FAILURE(launchGame());
    ASSERT_TRUE(game->waitForLine("Load successful!!", 60).has_value());
    startBeforeTheWall();
    const Picture oneBroken = breakAhead();

    EXPECT_EQ(saveFromMenu(), failedLine);
    EXPECT_EQ(linesStartingWith(whyPrefix), std::vector<std::string>{whyPrefix + "the disk is full"});
    expectMapIntact(old);

    // The game goes on: the menu is still open, Esc returns to play, and the
    // next block breaks.
    EXPECT_TRUE(e2e::menuShownIn(shot("menu after the failure"), oneBroken));
    backToPlay(oneBroken);
    EXPECT_TRUE(holeAhead(breakAhead())) << "the second block did not break";
    expectMapIntact(old);

    // With room on the disk the same game saves both broken blocks: its
    // world came through the failure whole.
    ASSERT_TRUE(resizeDisk("8m"));
    EXPECT_EQ(saveFromMenu(), savedLine);
    expectMapIntact(standingWorldMap(2), true);
}

// The player is user nobody; the folder and the map are root's.
TEST_F(SaveFaults, PlayerWithoutWriteAccessCannotReplaceTheMap) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "running the game as another user needs root";
    const std::string dir = folder.path(), map = mapPath();
    std::string current = standingWorldMap();
    ASSERT_NO_FATAL_FAILURE(writeMap(current));
    ASSERT_EQ(::chmod(map.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    ASSERT_NO_FATAL_FAILURE(launchGame({nobody, {}, {}}));
    ASSERT_TRUE(game->waitForLine("Load successful!!", 60).has_value()) << "user nobody could not read the map";
    startBeforeTheWall();
    const Picture playing = breakAhead();
    const std::string withHole = standingWorldMap(1);

    struct Case {
        const char* what;
        uid_t folderOwner;
        mode_t folderMode, mapMode;
        bool mayReplace; // whether a complete save is acceptable too
    };
    const Case cases[] = {
        {"folder root's 0555, map root's 0644", 0, 0555, 0644, false},
        {"map root's and read-only (0444) in the player's own folder", nobody, 0755, 0444, false},
        // The map could be written in place but no file can be made beside
        // it: refusing keeps the old map whole, saving must write all of it.
        {"folder root's 0555, map writable by everyone (0666)", 0, 0555, 0666, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chown(dir.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(dir.c_str(), c.folderMode), 0);
        ASSERT_EQ(::chmod(map.c_str(), c.mapMode), 0);
        const std::string answer = saveFromMenu();
        if (answer == savedLine && c.mayReplace) {
            std::printf("%s: saved\n", c.what);
            current = withHole;
        } else {
            EXPECT_EQ(answer, failedLine);
            const std::vector<std::string> why = linesStartingWith(whyPrefix);
            EXPECT_TRUE(!why.empty() && why.back() == whyPrefix + "not permitted (read-only, or another user's)")
                << (why.empty() ? "no reason given" : why.back());
        }
        expectMapIntact(current, answer == savedLine);
        backToPlay(playing);
    }

    // Given the folder and a writable map, the same player saves: the
    // refusals came from the permissions.
    ASSERT_EQ(::chown(dir.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(map.c_str(), 0666), 0);
    EXPECT_EQ(saveFromMenu(), savedLine);
    expectMapIntact(withHole, true);
    EXPECT_EQ(strayFiles(), std::vector<std::string>{"map.bmp"}) << "the saved world's recovery copy stayed";
}

// Whether user `user`, with its own group and `groups`, may open `path` for
// reading; asked in a child process that becomes that user.
bool readableBy(uid_t user, const std::vector<gid_t>& groups, const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid_t(user)) != 0 || ::setuid(user) != 0)
            ::_exit(2);
        ::_exit(::open(path.c_str(), O_RDONLY | O_CLOEXEC) >= 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A world shared through a group: its map is the owner's, the group may
// read and write it, and another member of the group saves. Only the
// system's administrator may hand the new file to the old owner; the group
// the saver may keep, and with it the owner can still open the world.
TEST_F(SaveFaults, GroupMemberSavesASharedMapThatKeepsItsGroupAndMode) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "running the game as other users needs root";
    // Users and a group that exist only as numbers: the system needs no more.
    constexpr uid_t owner = 64101, member = 64102;
    constexpr gid_t shared = 64100;
    const std::string dir = folder.path(), map = mapPath();
    ASSERT_NO_FATAL_FAILURE(writeMap(standingWorldMap()));
    ASSERT_EQ(::chown(map.c_str(), owner, shared), 0);
    ASSERT_EQ(::chmod(map.c_str(), 0660), 0);
    // Not set-group-ID: a new file in the folder gets its maker's group.
    ASSERT_EQ(::chown(dir.c_str(), owner, shared), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0770), 0);
    ASSERT_TRUE(readableBy(owner, {shared}, map));

    LaunchOptions asMember;
    asMember.user = member;
    asMember.groups = {shared};
    ASSERT_NO_FATAL_FAILURE(launchGame(asMember));
    ASSERT_TRUE(game->waitForLine("Load successful!!", 60).has_value()) << "the member could not read the map";
    startBeforeTheWall();
    breakAhead();
    EXPECT_EQ(saveFromMenu(), savedLine);
    expectMapIntact(standingWorldMap(1), true);

    struct stat saved {};
    ASSERT_EQ(::stat(map.c_str(), &saved), 0);
    EXPECT_EQ(saved.st_uid, member) << "only the administrator gives files away";
    EXPECT_EQ(saved.st_gid, shared) << "the map left its group";
    EXPECT_EQ(saved.st_mode & 07777, 0660u);
    EXPECT_TRUE(readableBy(owner, {shared}, map)) << "the owner can no longer open the world";
}

} // namespace
} // namespace faults
