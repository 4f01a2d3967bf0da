// The recovery copy's policy played through without a window: an edit kept in
// the copy, the copy offered to the next game and recovered, and a save that
// removes it, with what the screens are asked to show.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "block/block.h"
#include "files/whole_file.h"
#include "recovery/schedule.h"
#include "recovery/unsaved_changes.h"
#include "support/bytes.h"
#include "support/folder.h"
#include "support/immutable_file.h"
#include "support/temp_dir.h"
#include "world/world.h"

namespace {

double clockNow = 100;
double testClock() { return clockNow; }

// What the policy asked the screens to show.
struct Shown {
    std::vector<std::string> messages, notes;
    std::vector<bool> recoverButton;

    RecoveryScreens screens() {
        RecoveryScreens s;
        s.message = [this](const std::string& text, bool) { messages.push_back(text); };
        s.startupNote = [this](const std::string& text) { notes.push_back(text); };
        s.recoverButton = [this](bool shown) { recoverButton.push_back(shown); };
        return s;
    }
};

// Runs in a scratch folder of its own, as the game runs in its working folder.
class RecoveryPolicy : public testing::Test {
protected:
    void SetUp() override {
        home = ::getcwd(nullptr, 0);
        ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(::chdir(home), 0);
        std::free(home);
    }
    // A flat world, saved as the folder's map.
    static void saveFlat(World& world) {
        world.generateFlatWorld();
        ASSERT_TRUE(world.saveToBMP("map.bmp"));
    }

    TempDir dir;
    char* home = nullptr;
};

TEST_F(RecoveryPolicy, EditIsKeptOfferedRecoveredAndRemovedBySaving) {
    World first{BlockRegistry(sequentialSlots())};
    saveFlat(first);
    {
        Shown shown;
        UnsavedChanges changes(first, "map.bmp", shown.screens(), testClock);
        EXPECT_TRUE(shown.recoverButton.empty()) << "nothing was there to offer";
        EXPECT_EQ(changes.copyPath(), "map.unsaved.bmp");
        first.setBlock(5, 6, 7, 42);
        changes.edited(5, 6, 7, 42);
        EXPECT_TRUE(changes.unsaved());
        testing::internal::CaptureStdout();
        changes.writeNow(); // as the game does when it ends
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unsaved changes are kept in map.unsaved.bmp\n");
    }

    World second{BlockRegistry(sequentialSlots())};
    ASSERT_TRUE(second.loadFromBMP("map.bmp"));
    Shown shown;
    testing::internal::CaptureStdout();
    UnsavedChanges changes(second, "map.bmp", shown.screens(), testClock);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown.recoverButton, std::vector<bool>{true});
    EXPECT_EQ(second.getBlock(5, 6, 7), 0) << "offering changed the world";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(changes.recover());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Recovered the world from map.unsaved.bmp\n");
    EXPECT_EQ(shown.recoverButton, (std::vector<bool>{true, false}));
    EXPECT_EQ(second.getBlock(5, 6, 7), 42);
    EXPECT_TRUE(changes.unsaved());
    EXPECT_FALSE(changes.recover()) << "the copy was on offer twice";

    std::vector<std::uint8_t> written;
    ASSERT_TRUE(second.saveToBMP("map.bmp", &written));
    changes.afterSave(true, originOfBytes(written.data(), written.size()));
    EXPECT_FALSE(changes.unsaved());
    std::vector<std::uint8_t> left;
    EXPECT_EQ(readWholeFile("map.unsaved.bmp", left), FileRead::missing) << "the save left the copy";
}

// An edit that puts back what the cell held is no unsaved change.
TEST_F(RecoveryPolicy, EditBackToWhatTheMapHoldsIsNoChange) {
    World world{BlockRegistry(sequentialSlots())};
    saveFlat(world);
    Shown shown;
    UnsavedChanges changes(world, "map.bmp", shown.screens(), testClock);
    changes.edited(3, 0, 3, 1); // the flat world's soil, as it is
    EXPECT_FALSE(changes.unsaved());
    changes.edited(3, 200, 3, 9); // outside the world
    EXPECT_FALSE(changes.unsaved());
}

// "Save this World" as the shell does it: asks the policy, saves, reports.
bool saveAsTheGameDoes(World& world, UnsavedChanges& changes) {
    changes.beforeSave();
    std::vector<std::uint8_t> written;
    const bool saved = world.saveToBMP("map.bmp", &written);
    changes.afterSave(saved, originOfBytes(written.data(), written.size()));
    return saved;
}

// Another world, as another game or a tool saves it: the flat world with one
// block of `id` more.
std::string saveAnotherWorld(const char* path, int id) {
    World other{BlockRegistry(sequentialSlots())};
    other.generateFlatWorld();
    other.setBlock(1, 1, 1, id);
    EXPECT_TRUE(other.saveToBMP(path));
    return readFile(path);
}

// What "map.bmp" can be when the game saves, and what the save keeps aside:
// it keeps whatever is there unless it is the map this world was made from,
// compared by its bytes.
TEST_F(RecoveryPolicy, EverySaveKeepsAsideAMapFileThatIsNotTheOneTheWorldWasMadeFrom) {
    struct Case {
        const char* what;
        bool linked; // map.bmp is a link to worlds/real.bmp
        // Done while the game plays; returns the bytes it left there, if kept.
        std::function<std::string()> meanwhile;
        std::string keptAs; // "" when nothing is to be kept
    };
    const Case cases[] = {
        {"unchanged", false, [] { return std::string(); }, ""},
        {"saved by this game already", false, [] { return std::string(); }, ""},
        {"replaced by another world", false, [] { return saveAnotherWorld("map.bmp", 5); }, "map.replaced.bmp"},
        {"replaced by the same bytes", false,
         [] {
             const std::string same = readFile("map.bmp");
             EXPECT_EQ(::unlink("map.bmp"), 0);
             EXPECT_TRUE(writeFile("map.bmp", same));
             return std::string();
         },
         ""},
        {"deleted", false,
         [] {
             EXPECT_EQ(::unlink("map.bmp"), 0);
             return std::string();
         },
         ""},
        {"replaced by a file that is no map", false,
         [] {
             EXPECT_EQ(::unlink("map.bmp"), 0);
             EXPECT_TRUE(writeFile("map.bmp", "a player's notes"));
             return std::string("a player's notes");
         },
         "map.replaced.bmp"},
        {"a link to a map another game replaced", true, [] { return saveAnotherWorld("map.bmp", 6); },
         "worlds/real.replaced.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("worlds");
        std::filesystem::remove("map.bmp");
        World world{BlockRegistry(sequentialSlots())};
        world.generateFlatWorld();
        if (c.linked) {
            ASSERT_TRUE(std::filesystem::create_directory("worlds"));
            ASSERT_EQ(::symlink("worlds/real.bmp", "map.bmp"), 0);
        }
        ASSERT_TRUE(world.saveToBMP("map.bmp"));
        Shown shown;
        UnsavedChanges changes(world, "map.bmp", shown.screens(), testClock);
        world.setBlock(5, 6, 7, 42);
        changes.edited(5, 6, 7, 42);
        if (std::string(c.what) == "saved by this game already") {
            ASSERT_TRUE(saveAsTheGameDoes(world, changes));
        }
        const std::string left = c.meanwhile();
        ASSERT_TRUE(saveAsTheGameDoes(world, changes));
        EXPECT_EQ(world.mapFileKeptAs, c.keptAs);
        if (!c.keptAs.empty()) {
            EXPECT_TRUE(readFile(c.keptAs) == left) << "not kept whole";
        }
        std::vector<std::string> expected{"map.bmp"};
        if (c.linked)
            expected.push_back("worlds");
        else if (!c.keptAs.empty())
            expected.push_back(c.keptAs);
        EXPECT_EQ(folderEntries("."), expected);
        // Saved twice in a row, the second keeps nothing.
        ASSERT_TRUE(saveAsTheGameDoes(world, changes));
        EXPECT_EQ(world.mapFileKeptAs, "");
        std::filesystem::remove(c.keptAs.empty() ? "none" : c.keptAs);
    }
}

// Two games in one folder, each with a world of its own, save in turns: the
// other's world is kept each time, so that no world saved is lost.
TEST_F(RecoveryPolicy, TwoGamesSavingInTurnsLoseNeitherWorld) {
    World a{BlockRegistry(sequentialSlots())}, b{BlockRegistry(sequentialSlots())};
    saveFlat(a);
    ASSERT_TRUE(b.loadFromBMP("map.bmp"));
    Shown shownA, shownB;
    UnsavedChanges changesA(a, "map.bmp", shownA.screens(), testClock);
    UnsavedChanges changesB(b, "map.bmp", shownB.screens(), testClock);
    std::map<std::string, std::string> everySaved; // the bytes of each save, by its world
    for (int turn = 0; turn < 4; ++turn) {
        World& world = turn % 2 ? b : a;
        UnsavedChanges& changes = turn % 2 ? changesB : changesA;
        world.setBlock(turn, 2, 2, 10 + turn);
        changes.edited(turn, 2, 2, 10 + turn);
        ASSERT_TRUE(saveAsTheGameDoes(world, changes));
        everySaved[std::to_string(turn)] = readFile("map.bmp");
        const std::string keptAs = turn == 0   ? ""
                                   : turn == 1 ? "map.replaced.bmp"
                                               : "map.replaced-" + std::to_string(turn) + ".bmp";
        EXPECT_EQ(world.mapFileKeptAs, keptAs);
    }
    EXPECT_TRUE(readFile("map.bmp") == everySaved["3"]);
    EXPECT_TRUE(readFile("map.replaced.bmp") == everySaved["0"]);
    EXPECT_TRUE(readFile("map.replaced-2.bmp") == everySaved["1"]);
    EXPECT_TRUE(readFile("map.replaced-3.bmp") == everySaved["2"]);
}

const std::string renamed = "an older copy the player wants back";

// An edit, the game's copy written, and then the player renames a copy over it.
void editWriteAndRenameACopyOverIt(World& world, UnsavedChanges& changes) {
    world.setBlock(5, 6, 7, 42);
    changes.edited(5, 6, 7, 42);
    testing::internal::CaptureStdout();
    changes.writeNow();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(writeFile("older.bmp", renamed));
    ASSERT_EQ(::rename("older.bmp", "map.unsaved.bmp"), 0);
}

// The player renames a copy to map.unsaved.bmp while the game plays, as the
// README says to go back to it: the game's next write sets it aside whole,
// under a name it says, and a save does not remove it.
TEST_F(RecoveryPolicy, ACopyRenamedToTheSharedNameDuringPlayIsSetAsideNotReplaced) {
    World world{BlockRegistry(sequentialSlots())};
    saveFlat(world);
    Shown shown;
    UnsavedChanges changes(world, "map.bmp", shown.screens(), testClock);
    ASSERT_NO_FATAL_FAILURE(editWriteAndRenameACopyOverIt(world, changes));

    world.setBlock(5, 7, 7, 43);
    changes.edited(5, 7, 7, 43);
    testing::internal::CaptureStdout();
    changes.writeNow();
    const std::string said = testing::internal::GetCapturedStdout();
    const auto setAside = [] {
        std::vector<std::string> aside;
        for (const std::string& name : folderEntries("."))
            if (name.rfind("map.unsaved-", 0) == 0)
                aside.push_back(name);
        return aside;
    };
    ASSERT_EQ(setAside().size(), 1u) << said;
    const std::string kept = setAside().front();
    EXPECT_NE(said.find("The file that was at map.unsaved.bmp, written "), std::string::npos) << said;
    EXPECT_NE(said.find(", is kept as " + kept + "\n"), std::string::npos) << said;
    EXPECT_TRUE(readFile(kept) == renamed) << "not kept whole";
    ASSERT_FALSE(shown.messages.empty());
    EXPECT_EQ(shown.messages.back(), "The file that was at map.unsaved.bmp is kept as " + kept);
    EXPECT_NE(readFile("map.unsaved.bmp"), renamed) << "the game's changes were not written";

    // Renamed there again, then the world saved: the save removes only the game's own copy.
    ASSERT_TRUE(writeFile("older.bmp", renamed));
    ASSERT_EQ(::rename("older.bmp", "map.unsaved.bmp"), 0);
    ASSERT_TRUE(saveAsTheGameDoes(world, changes));
    EXPECT_EQ(setAside(), std::vector<std::string>{kept});
    EXPECT_TRUE(readFile("map.unsaved.bmp") == renamed) << "the save removed a copy that is not the game's";
}

// The same rename after the game's copy was written, with nothing changed
// since: at the end the game writes its changes again (the renamed copy set
// aside whole), rather than say they are kept in a file that no longer
// holds them.
TEST_F(RecoveryPolicy, ACopyRenamedOverTheGamesCopyAfterItsLastWriteIsWrittenAgainAtTheEnd) {
    World world{BlockRegistry(sequentialSlots())};
    saveFlat(world);
    Shown shown;
    UnsavedChanges changes(world, "map.bmp", shown.screens(), testClock);
    ASSERT_NO_FATAL_FAILURE(editWriteAndRenameACopyOverIt(world, changes));

    testing::internal::CaptureStdout();
    changes.writeNow(); // as the game does when it ends
    const std::string said = testing::internal::GetCapturedStdout();
    std::vector<std::string> aside;
    for (const std::string& name : folderEntries("."))
        if (name.rfind("map.unsaved-", 0) == 0)
            aside.push_back(name);
    ASSERT_EQ(aside.size(), 1u) << said;
    EXPECT_TRUE(readFile(aside.front()) == renamed) << "not kept whole";
    World copy{BlockRegistry(sequentialSlots())};
    ASSERT_TRUE(copy.loadFromBMP("map.unsaved.bmp")) << said;
    EXPECT_EQ(copy.getBlock(5, 6, 7), 42) << "the changes are in no copy";
}

} // namespace

// The title's notes about earlier copies: the offer is one note that says
// which copy, from when, and what each button does with it; the count of the
// others names them all, the shared name among them.
TEST_F(RecoveryPolicy, TheOfferIsOneNoteAndTheOtherCopiesAreNamedAsTheyAre) {
    World world{BlockRegistry(sequentialSlots())};
    saveFlat(world);
    const Bytes map = fileBytes("map.bmp");
    struct Copy {
        const char* name;
        std::time_t written;
    };
    // The copy at the shared name is the oldest: a newer one is on offer.
    const Copy copies[] = {{"map.unsaved.bmp", 1700000000},
                           {"map.unsaved-20260101-120000.bmp", 1700001000},
                           {"map.unsaved-20260102-120000.bmp", 1700002000},
                           {"map.unsaved-20260103-120000.bmp", 1700003000}};
    for (const Copy& copy : copies) {
        ASSERT_TRUE(writeBytes(copy.name, map));
        const struct timeval times[2] = {{copy.written, 0}, {copy.written, 0}};
        ASSERT_EQ(::utimes(copy.name, times), 0);
    }
    Shown shown;
    testing::internal::CaptureStdout();
    UnsavedChanges changes(world, "map.bmp", shown.screens(), testClock);
    testing::internal::GetCapturedStdout();
    ASSERT_GE(shown.notes.size(), 2u);
    EXPECT_EQ(shown.notes.size(), 2u);
    const std::string& offer = shown.notes[0];
    EXPECT_EQ(offer.substr(0, offer.find('\n')),
              "Unsaved changes of " + describeTime(1700003000) + " are in map.unsaved-20260103-120000.bmp");
    EXPECT_NE(offer.find("\n\"Recover\" plays them\n\"Start\" plays map.bmp and leaves them where they are"),
              std::string::npos)
        << offer;
    EXPECT_EQ(shown.notes.back(),
              "3 more copies of unsaved changes are in this folder: map.unsaved.bmp and map.unsaved-*.bmp");
}

// The file the game keeps its changes in is made immutable from outside:
// first the copy at the shared name, then the one under the game's own name
// it went on with. Each time the game goes on under a new name of its own,
// and at the end its changes are in the last, whole.
TEST_F(RecoveryPolicy, ACopyThatRefusesWritesIsLeftAndTheChangesGoOnUnderAnotherName) {
    World world{BlockRegistry(sequentialSlots())};
    saveFlat(world);
    std::vector<std::string> frozen;
    struct Thaw {
        std::vector<std::string>& files;
        ~Thaw() {
            for (const std::string& file : files)
                setImmutable(file, false);
        }
    } thaw{frozen};
    Shown shown;
    UnsavedChanges changes(world, "map.bmp", shown.screens(), testClock);
    const auto editAndEnd = [&](int y, int id) {
        world.setBlock(5, y, 7, id);
        changes.edited(5, y, 7, id);
        testing::internal::CaptureStdout();
        changes.writeNow();
        return testing::internal::GetCapturedStdout();
    };
    EXPECT_EQ(editAndEnd(6, 42), "Unsaved changes are kept in map.unsaved.bmp\n");
    std::vector<std::string> names{"map.unsaved.bmp"};
    for (int y : {7, 8}) {
        if (!setImmutable(names.back(), true))
            GTEST_SKIP() << "this file system or user cannot make " << names.back() << " immutable";
        frozen.push_back(names.back());
        const std::string said = editAndEnd(y, 36 + y);
        const std::string kept = "Unsaved changes are kept in ";
        ASSERT_EQ(said.rfind(kept, 0), 0u) << "after " << names.back() << " was made immutable: " << said;
        const std::string name = said.substr(kept.size(), said.size() - kept.size() - 1);
        EXPECT_EQ(copyNameKind("map.unsaved.bmp", name), CopyName::otherGame) << name;
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name << " again";
        names.push_back(name);
        World copy{BlockRegistry(sequentialSlots())};
        ASSERT_TRUE(copy.loadFromBMP(name.c_str()));
        for (int edited = 6; edited <= y; ++edited)
            EXPECT_EQ(copy.getBlock(5, edited, 7), edited == 6 ? 42 : 36 + edited) << name << ", cell y " << edited;
    }
    EXPECT_EQ(changes.copyPath(), names.back());
}
