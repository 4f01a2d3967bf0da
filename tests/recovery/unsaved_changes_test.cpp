// The recovery copy's policy played through without a window: an edit kept in
// the copy, the copy offered to the next game and recovered, and a save that
// removes it, with what the screens are asked to show.
#include <sys/time.h>
#include <unistd.h>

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
