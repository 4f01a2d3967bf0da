// Messages on screen: what "Save this World" did, and what went wrong at
// start-up, shown at the top of the window in the game's own labels while
// the console says exactly what it always said.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

using MessageJourney = GameTest;

bool isWhite(const Rgb& c) { return c.r >= 250 && c.g >= 250 && c.b >= 250; }
// The colour of messages about something that went wrong: (1, 0.6, 0.2).
bool isOrange(const Rgb& c) { return c.r >= 250 && c.g >= 140 && c.g <= 166 && c.b >= 40 && c.b <= 62; }

// A message panel: a white outline round the label. The ends of the
// outline's longest row in the slot; left is -1 when there is none.
struct Outline {
    int left = -1, right = -1;
};
Outline outlineIn(const Picture& p, const Rect& slot) {
    Outline best;
    for (int y = slot.y; y < slot.y + slot.height; ++y) {
        Outline o;
        for (int x = slot.x; x < slot.x + slot.width; ++x)
            if (isWhite(p.at(x, y))) {
                o.left = o.left < 0 ? x : o.left;
                o.right = x;
            }
        // A row of outline is white from end to end; a row of letters is not.
        const int length = o.right - o.left + 1;
        if (o.left >= 0 && length > 100 && p.count(Rect{o.left, y, length, 1}, isWhite) == length &&
            length > best.right - best.left + 1)
            best = o;
    }
    return best;
}

// The two slots where messages stack, newest lowest: the first 558..590
// from the bottom of the window, the next 36 pixels lower.
Rect messageSlot(int n) { return glRect(40, 558 - 36 * n, 760, 591 - 36 * n); }

TEST_F(MessageJourney, SavingShowsItsOutcomeForAFewSecondsAndPrintsNothingMore) {
    ASSERT_NO_FATAL_FAILURE(launch());
    pressStart();
    const Picture playing = waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());

    // saveFromMenu waits for the message to come and go.
    const std::size_t before = game->lineCount();
    ASSERT_EQ(saveFromMenu(), "World saved successfully!");
    const Picture saved = saveMessage;
    keepForReadme(saved, "message.ppm");
    EXPECT_EQ(game->lineCount(), before + 1) << "the console got more than the save's line";

    // White letters in a white outline, centred at the top.
    const Outline outline = outlineIn(saved, messageSlot(0));
    ASSERT_GE(outline.left, 0) << "no message outline at the top";
    EXPECT_NEAR((outline.left + outline.right) / 2.0, 400, 2) << "the message is not centred";
    const Rect inside{outline.left + 3, messageSlot(0).y + 3, outline.right - outline.left - 5, 26};
    EXPECT_GT(saved.count(inside, isWhite), 60) << "no white letters";
    EXPECT_EQ(saved.count(inside, isOrange), 0);

    // A save that fails says so in the problem colour, and the game goes on.
    tapKey("Escape");
    waitForPicture("playing", [&](const Picture& p) { return p.sameAs(playing, p.whole()); });
    const ImmutableFile frozen(mapPath());
    if (frozen.needsRoot())
        GTEST_SKIP() << "the rest needs a map that not even root can write (chattr +i), which only root can make";
    ASSERT_TRUE(frozen.ok()) << "chattr +i failed";
    ASSERT_EQ(saveFromMenu(), "Failed to save the world.");
    const Picture failed = saveMessage;
    // The outcome, then why, in the player's words.
    EXPECT_EQ(game->lineCount(), before + 3);
    EXPECT_EQ(game->lines().back(), "map.bmp could not be written: not permitted (read-only, or another user's)");
    const Outline failedOutline = outlineIn(failed, messageSlot(0));
    ASSERT_GE(failedOutline.left, 0) << "no message outline at the top";
    EXPECT_NEAR((failedOutline.left + failedOutline.right) / 2.0, 400, 2);
    EXPECT_GT(failed.count(messageSlot(0), isOrange), 60) << "the failure is not in the problem colour";

    // A message is shown in play as well and leaves the crosshair alone:
    // below the band at the top, the game looks exactly as before the menu.
    tapKey("Escape");
    waitForPicture("playing again", [&](const Picture& p) { return p.sameAs(playing, p.whole()); });
    openMenu();
    clickGL(400, 200);
    ASSERT_TRUE(game->waitForLine("Failed to save the world.", 60, before + 3).has_value());
    tapKey("Escape");
    const Picture back = waitForPicture("back", [&](const Picture& p) { return !menuShownIn(p, playing); });
    const Rect belowBand{0, 50, windowWidth, windowHeight - 50};
    EXPECT_TRUE(back.sameAs(playing, belowBand));
    EXPECT_TRUE(waitForPicture("message gone", [&](const Picture& p) {
                    return p.sameAs(playing, p.whole());
                }).sameAs(playing, playing.whole()));
    EXPECT_EQ(game->lineCount(), before + 5);
}

struct StartCase {
    const char* what;
    bool unreadableMap;
    bool missingPicture;
};

TEST_F(MessageJourney, StartUpProblemsAreNotedOnTheTitleUntilStart) {
    const std::string loadFailed = "Load failed... Generating new world.";
    const StartCase cases[] = {
        {"a first start, no map yet", false, false},
        {"a map.bmp that is not a map", true, false},
        {"a block picture missing", false, true},
        {"both", true, true},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(mapPath());
        std::filesystem::remove_all(folder.file("img"));
        if (c.unreadableMap) {
            ASSERT_TRUE(writeFile(mapPath(), "a note, not a map"));
        }
        if (c.missingPicture) {
            std::filesystem::copy(std::string(CUBESHORE_SOURCE_DIR) + "/img", folder.file("img"),
                                  std::filesystem::copy_options::recursive);
            std::filesystem::remove(folder.file("img/granite/top.bmp"));
        } else {
            std::filesystem::create_directory_symlink(std::string(CUBESHORE_SOURCE_DIR) + "/img", folder.file("img"));
        }

        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(game->waitForLine(loadFailed, 60).has_value());
        const std::size_t console = game->lineCount();
        const Picture title = shot("title with notes");
        const int notes = int(c.unreadableMap) + int(c.missingPicture);
        for (int n = 0; n < 2; ++n) {
            const bool expected = n < notes;
            EXPECT_EQ(outlineIn(title, messageSlot(n)).left >= 0, expected) << "note " << n;
            EXPECT_EQ(title.count(messageSlot(n), isOrange) > 60, expected) << "note " << n;
        }
        if (notes == 0) {
            EXPECT_EQ(title.count(glRect(0, 515, 800, 600), [](const Rgb& p) { return p.r + p.g + p.b > 0; }), 0);
        }
        // The notes stay while the title is shown.
        EXPECT_TRUE(staysLike(title, title.whole(), 1.0));

        // "Start" leaves them behind: sky all along the top.
        pressStart();
        const Picture landed = waitUntilLanded();
        EXPECT_EQ(landed.count(messageBand(), isSky), messageBand().width * messageBand().height);
        EXPECT_EQ(game->lineCount(), console) << "the console got more lines";
        ASSERT_EQ(closeWindow(), std::optional<int>(0));
    }
}

} // namespace
} // namespace e2e
