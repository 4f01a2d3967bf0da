// The inventory screen: pages of eight block names, the selection and the page buttons.
#include <gtest/gtest.h>

#include "fresh_game.h"
#include "game/inventory.h"

namespace {

// Drives the real inventory screen through clicks and wheel turns, then reads the outcome back
// from its panels, `player.selectedBlock` and `inventoryPage`. Each test gets a new FreshGame,
// which leaves the screen closed on page 0, and SetUp then opens it. Clicks are given relative to
// the backdrop, whose corner lies at 50, 50. A change to the globals or the registry reaches the
// panels only through `buildInventoryUI()`, so tests that make one call it before looking.
class Inventory : public testing::Test {
protected:
    void SetUp() override { inventoryUI.visible = inventoryUI.clickable = true; }

    const Panel& backdrop() const { return inventoryUI.panels.at(0); }
    // The block buttons are the children before the last four (label, <, >, counter).
    std::vector<std::string> buttonNames() const {
        std::vector<std::string> names;
        // Written as `i + 4 < size` because `size - 4` is unsigned and would wrap with fewer than
        // four children.
        for (std::size_t i = 0; i + 4 < backdrop().children.size(); ++i)
            names.push_back(backdrop().children[i].text.content);
        return names;
    }
    // Counting from the end finds the same control however many block buttons precede it: ">" is
    // index 10 of 12 children on a full page, but index 9 of 11 on the last page.
    const Panel& child(std::size_t fromEnd) const {
        return backdrop().children[backdrop().children.size() - 1 - fromEnd];
    }
    std::string counter() const { return child(0).text.content; }
    std::string selection() const { return child(3).text.content; }
    // Clicks the centre of a child given in backdrop coordinates, as the dispatcher would.
    bool clickChild(int x, int y) { return inventoryUI.handleMouseClick(50 + x, 50 + y); }
    // The result says whether the click was taken, not whether the page turned.
    bool clickNext() { return clickChild(310, 25); }
    bool clickPrevious() { return clickChild(40, 25); }

    // Built before SetUp runs, so its closing of the screen cannot undo the opening there. It owns
    // the world, so registry edits end with the test.
    FreshGame game;
};

TEST_F(Inventory, FirstPageListsIdsOneToEight) {
    ASSERT_EQ(inventoryUI.panels.size(), 1u);
    // 31 pages of eight and a last one of seven hold IDs 1 to 255; ID 0 is not listed.
    EXPECT_EQ(counter(), "1 / 32");
    EXPECT_EQ(selection(), "Soil");
    const std::vector<std::string> expected = {"Soil",      "Grass",    "Stone",   "Cobblestone",
                                               "Deepslate", "Obsidian", "Granite", "Diorite"};
    EXPECT_EQ(buttonNames(), expected);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(backdrop().children[i].x, 10);
        EXPECT_EQ(backdrop().children[i].y, 390 - 45 * i);
    }
    EXPECT_FALSE(child(2).clickable); // "<" on the first page
    EXPECT_TRUE(child(1).clickable);  // ">"
}

TEST_F(Inventory, SelectingABlockNamesItAndKeepsTheScreen) {
    EXPECT_TRUE(clickChild(100, 390 - 45 * 4 + 20)); // the fifth button, ID 5
    EXPECT_EQ(player.selectedBlock, 5);
    EXPECT_EQ(selection(), "Deepslate");
    EXPECT_EQ(counter(), "1 / 32");
}

TEST_F(Inventory, PagingStopsAtBothEnds) {
    EXPECT_TRUE(clickPrevious()); // taken by the backdrop, no page change
    EXPECT_EQ(counter(), "1 / 32");
    ASSERT_TRUE(clickNext());
    ASSERT_TRUE(clickNext());
    EXPECT_EQ(counter(), "3 / 32");
    EXPECT_EQ(buttonNames().front(), "Iron"); // ID 8 * 2 + 1
    buildInventoryUI();                       // reopening keeps the page
    EXPECT_EQ(counter(), "3 / 32");

    // 29 clicks lead from page 3 to page 32; the other 11 must change nothing.
    for (int i = 0; i < 40; ++i)
        clickNext();
    EXPECT_EQ(counter(), "32 / 32");
    EXPECT_FALSE(child(1).clickable);
    const std::vector<std::string> last = {"Kanji Michi A", "Kanji Michi B", "Kanji Michi C", "Kanji Michi D",
                                           "Kanji Kokoro",  "Kanji Waza",    "Kanji Karada"};
    EXPECT_EQ(buttonNames(), last);
    EXPECT_TRUE(clickPrevious());
    EXPECT_EQ(counter(), "31 / 32");
}

TEST_F(Inventory, EachButtonShowsItsTypesSidePictureFromTheAtlas) {
    const unsigned atlas = terrainAtlasID;
    // A marker value, set before the rebuild so that the pictures pick it up. The global outlives
    // the test, so it is put back below.
    terrainAtlasID = 7;
    for (int page : {0, 16, 31}) {
        inventoryPage = page;
        buildInventoryUI();
        const std::vector<std::string> names = buttonNames();
        for (std::size_t i = 0; i < names.size(); ++i) {
            // With no type hidden, button i of a page has ID 8 * page + 1 + i: the last button of
            // page 31 is 248 + 1 + 6 = 255.
            const Block& type = world->registry.get(8 * page + 1 + int(i));
            const Panel& button = backdrop().children[i];
            // Must stop the test on failure, as `children[0]` is read next.
            ASSERT_EQ(button.children.size(), 1u) << type.name;
            const Panel& picture = button.children[0];
            EXPECT_EQ(picture.picture.texture, 7u);
            EXPECT_EQ(picture.picture.uMin, type.skin.side.uMin) << type.name;
            EXPECT_EQ(picture.picture.vMin, type.skin.side.vMin) << type.name;
            EXPECT_EQ(picture.picture.uMax, type.skin.side.uMax) << type.name;
            EXPECT_EQ(picture.picture.vMax, type.skin.side.vMax) << type.name;
            // Square, inside the button's left end, and clicks on it select the type.
            EXPECT_EQ(picture.width, picture.height);
            EXPECT_LE(picture.x + picture.width, 40);
            EXPECT_LE(picture.y + picture.height, button.height);
            EXPECT_FALSE(picture.clickable);
        }
    }
    terrainAtlasID = atlas;
    inventoryPage = 0;
    buildInventoryUI();
    EXPECT_TRUE(clickChild(10 + 20, 390 + 20)); // on the first button's picture
    EXPECT_EQ(player.selectedBlock, 1);
    EXPECT_TRUE(clickChild(10 + 20, 390 - 45 + 20));
    EXPECT_EQ(player.selectedBlock, 2);
}

TEST_F(Inventory, TheWheelTurnsPagesWhileTheScreenIsOpenAndStopsAtTheEnds) {
    constexpr int up = 3, down = 4;
    struct Step {
        int button;
        bool isWheel;
        const char* counter;
    };
    // The steps share one page, so each counter depends on the steps before it. The first turns up
    // on page 1: it counts as wheel but stays there.
    const Step steps[] = {{up, true, "1 / 32"}, {down, true, "2 / 32"}, {down, true, "3 / 32"}, {up, true, "2 / 32"},
                          {0, false, "2 / 32"}, {2, false, "2 / 32"},   {1, false, "2 / 32"}};
    for (const Step& step : steps) {
        EXPECT_EQ(inventoryWheel(step.button), step.isWheel) << "button " << step.button;
        EXPECT_EQ(counter(), step.counter) << "after button " << step.button;
    }
    for (int i = 0; i < 40; ++i)
        inventoryWheel(down);
    EXPECT_EQ(counter(), "32 / 32");
    EXPECT_EQ(inventoryPage, 31);
    // With the screen closed the wheel is still the wheel, but turns nothing.
    inventoryUI.visible = inventoryUI.clickable = false;
    // Up, because page 31 could still turn that way; down would stay put even with the screen
    // open.
    EXPECT_TRUE(inventoryWheel(up));
    EXPECT_EQ(inventoryPage, 31);
}

TEST_F(Inventory, TypesThatAreNotVisibleLeaveNoGap) {
    // Hides Grass and Deepslate. The page still covers IDs 1 to 8, so it shows six names and
    // borrows none from the next page.
    world->registry.blocks[2].visible = false;
    world->registry.blocks[5].visible = false;
    buildInventoryUI();
    const std::vector<std::string> expected = {"Soil", "Stone", "Cobblestone", "Obsidian", "Granite", "Diorite"};
    EXPECT_EQ(buttonNames(), expected);
    // Stone, ID 3, moves up into the second row, at 345, where Grass was.
    EXPECT_EQ(backdrop().children[1].y, 390 - 45);
    EXPECT_EQ(counter(), "1 / 32");
}

} // namespace
