// The screens over the game: the inventory's pages, the pause menu and its
// way back to the title, and a save that the file system refuses.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "block/catalogue.h"
#include "block/texture_reader.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

using ScreenJourney = GameTest;

// Labels are bitmap text: light pixels on a dark panel, never blended.
bool isLetter(const Rgb& c) { return c.r >= 200 && c.g >= 200; }

// The letters of a label: their bounding box and which pixels in it are lit.
struct Label {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<bool> lit;
    bool empty() const { return lit.empty(); }
    double centreX() const { return left + width / 2.0; }
    bool sameText(const Label& o) const { return width == o.width && height == o.height && lit == o.lit; }
};

Label labelIn(const Picture& p, const Rect& panel) {
    // Stay clear of the panel's white outline.
    const Rect inner{panel.x + 3, panel.y + 3, panel.width - 6, panel.height - 6};
    int x0 = inner.x + inner.width, y0 = inner.y + inner.height, x1 = -1, y1 = -1;
    for (int y = inner.y; y < inner.y + inner.height; ++y)
        for (int x = inner.x; x < inner.x + inner.width; ++x)
            if (isLetter(p.at(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    Label label;
    if (x1 < 0)
        return label;
    label.left = x0;
    label.top = y0;
    label.width = x1 - x0 + 1;
    label.height = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            label.lit.push_back(isLetter(p.at(x, y)));
    return label;
}

// The i-th block button of an inventory page (i from 0), right of its
// picture: where its name is.
Rect blockName(int i) { return glRect(100, 440 - 45 * i, 390, 480 - 45 * i); }

// Counts the block buttons of an inventory page drawn over plain sky: rows of
// the buttons' grey fill, (0.2, 0.2, 0.2) at 0.8 over the backdrop, along a
// strip at the right of the list where no label or picture reaches.
int buttonRows(const Picture& p) {
    const Rect list = glRect(363, 95, 388, 487);
    int buttons = 0, run = 0;
    for (int y = list.y; y <= list.y + list.height; ++y) {
        const Rgb c = p.mean(Rect{list.x, y, list.width, 1});
        const bool grey = y < list.y + list.height && std::abs(c.r - c.b) <= 10 && std::abs(c.r - c.g) <= 10 &&
                          c.r > 30 && c.r < 80;
        if (grey) {
            ++run;
        } else {
            buttons += run >= 30 ? 1 : 0;
            run = 0;
        }
    }
    return buttons;
}

const Rect previousPage = glRect(60, 60, 120, 90), nextPage = glRect(330, 60, 390, 90);

void clickPanel(GameTest& t, const Rect& r) { t.clickAt(r.x + r.width / 2, r.y + r.height / 2); }

TEST_F(ScreenJourney, InventoryShowsEightTypesAPageAndKeepsItsPage) {
    ASSERT_NO_FATAL_FAILURE(launch());
    pressStart();
    waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());
    // Looking up into the sky gives the inventory a plain background.
    ASSERT_NO_FATAL_FAILURE(look(0, -100, 10));
    const Picture sky = waitForStill("sky");
    ASSERT_GE(sky.count(sky.whole(), isSky), 800 * 600 - 300) << "not looking at the sky";

    // First page: 1 / 32, eight named buttons, the selection label names ID 1.
    const Picture first = openInventory();
    EXPECT_EQ(buttonRows(first), 8);
    std::vector<Label> names;
    for (int i = 0; i < 8; ++i) {
        names.push_back(labelIn(first, blockName(i)));
        ASSERT_FALSE(names.back().empty()) << "button " << i << " has no name";
        EXPECT_NEAR(names.back().centreX(), 225, 3) << "button " << i << ": name not centred";
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(names[i].sameText(names[j])) << "buttons " << j << " and " << i << " read the same";
    }
    // "Soil" is the shortest name of the page, "Cobblestone" the longest.
    for (int i = 1; i < 8; ++i) {
        EXPECT_LT(names[0].width, names[i].width) << "button " << i;
        if (i != 3) {
            EXPECT_GT(names[3].width, names[i].width) << "button " << i;
        }
    }
    EXPECT_TRUE(labelIn(first, selectionLabel()).sameText(names[0])) << "the selection label does not say Soil";
    const Label counter1 = labelIn(first, pageCounter());
    ASSERT_FALSE(counter1.empty()) << "no page counter";
    EXPECT_NEAR(counter1.centreX(), 220, 3);

    // "<" on the first page does nothing.
    clickPanel(*this, previousPage);
    EXPECT_TRUE(staysLike(first, inventoryBackdrop(), 1.0)) << "\"<\" on the first page changed the inventory";

    // Two pages on: 3 / 32, other names.
    clickPanel(*this, nextPage);
    const Picture second = waitForChange("page 2", first, pageCounter());
    clickPanel(*this, nextPage);
    const Picture third = waitForChange("page 3", second, pageCounter());
    EXPECT_EQ(buttonRows(third), 8);
    const Label counter3 = labelIn(third, pageCounter());
    EXPECT_FALSE(counter3.sameText(counter1));
    EXPECT_FALSE(counter3.sameText(labelIn(second, pageCounter())));
    EXPECT_FALSE(labelIn(third, blockName(0)).sameText(names[0]));
    EXPECT_TRUE(labelIn(third, selectionLabel()).sameText(names[0])) << "paging changed the selection";

    // Closed and opened again, it shows the same page.
    ASSERT_NO_FATAL_FAILURE(closeInventory());
    EXPECT_EQ(openInventory().difference(third, inventoryBackdrop()), 0);

    // On to the last page, 32 / 32: seven types, and ">" does nothing there,
    // not even once the inventory is closed and opened again.
    Picture page = third;
    for (int n = 3; n < 32; ++n) {
        clickPanel(*this, nextPage);
        page = waitForChange("inventory page", page, pageCounter());
    }
    EXPECT_EQ(buttonRows(page), 7);
    clickPanel(*this, nextPage);
    EXPECT_TRUE(staysLike(page, inventoryBackdrop(), 1.0)) << "\">\" on the last page changed the inventory";
    ASSERT_NO_FATAL_FAILURE(closeInventory());
    EXPECT_EQ(openInventory().difference(page, inventoryBackdrop()), 0);

    // One back: eight buttons again.
    clickPanel(*this, previousPage);
    EXPECT_EQ(buttonRows(waitForChange("page 31", page, pageCounter())), 8);
}

// Each block button of inventory page `page` (from 0) shows its type's side
// picture at its left end, 32 x 32 pixels: every texel 4 x 4 pixels of
// exactly the colour of the picture file that the game reads. Texels that
// are not fully opaque blend with what lies beneath and are not compared.
void expectPicturesOfPage(const Picture& p, int page) {
    const std::vector<CatalogueEntry>& types = blockCatalogue();
    for (int i = 0; i < 8 && 8 * page + 1 + i < int(types.size()); ++i) {
        const CatalogueEntry& type = types[std::size_t(8 * page + 1 + i)];
        SCOPED_TRACE(type.name);
        // A type of one picture shows its top everywhere.
        const std::string file = std::string(CUBESHORE_SOURCE_DIR) + "/" + (type.skinType == 0 ? type.top : type.side);
        const RawImage picture = loadBMPRaw(file.c_str());
        ASSERT_EQ(picture.width, 8) << file;
        ASSERT_EQ(picture.height, 8) << file;
        const int left = 50 + 10 + 4, bottom = 50 + 390 - 45 * i + 4; // window pixels, from the bottom
        int opaque = 0, wrong = 0;
        for (int ty = 0; ty < 8; ++ty)
            for (int tx = 0; tx < 8; ++tx) {
                const std::uint8_t* texel = &picture.pixels[std::size_t(ty * 8 + tx) * 4];
                if (texel[3] != 255)
                    continue;
                ++opaque;
                const Rgb expected{double(texel[0]), double(texel[1]), double(texel[2])};
                const Rgb seen = p.at(left + 4 * tx + 2, windowHeight - 1 - (bottom + 4 * ty + 2));
                if (channelDistance(seen, expected) > 1 && wrong++ < 3)
                    ADD_FAILURE() << "texel " << tx << "," << ty << " of " << file << " is " << describe(expected)
                                  << ", on screen " << describe(seen);
            }
        EXPECT_GE(opaque, 16) << file;
        EXPECT_EQ(wrong, 0) << file;
    }
}

TEST_F(ScreenJourney, TheWheelTurnsInventoryPagesAndEveryButtonShowsItsTypesPicture) {
    ASSERT_NO_FATAL_FAILURE(launch());
    pressStart();
    waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());
    const Picture first = openInventory();
    expectPicturesOfPage(first, 0);

    // The wheel works wherever the pointer is; up on the first page does nothing.
    moveTo(600, 300);
    const auto wheel = [&](bool down) { clickInPlace(down ? 5 : 4); };
    wheel(false);
    EXPECT_TRUE(staysLike(first, inventoryBackdrop(), 1.0)) << "the wheel turned back past the first page";

    // One notch down, one page on; down to the last page.
    Picture page = first;
    for (int n = 1; n < 32; ++n) {
        wheel(true);
        const Picture next = waitForChange("wheel page", page, pageCounter());
        EXPECT_FALSE(labelIn(next, pageCounter()).sameText(labelIn(page, pageCounter()))) << "page " << n + 1;
        EXPECT_TRUE(next.sameAs(page, selectionLabel())) << "paging changed the selection";
        page = next;
        if (n == 4)
            keepForReadme(page, "inventory.ppm"); // the wool colours
        if (n == 1 || n == 16)
            expectPicturesOfPage(page, n);
    }
    expectPicturesOfPage(page, 31);
    wheel(true);
    EXPECT_TRUE(staysLike(page, inventoryBackdrop(), 1.0)) << "the wheel turned on past the last page";

    // And up again, one page back.
    wheel(false);
    const Picture back = waitForChange("wheel back", page, pageCounter());
    expectPicturesOfPage(back, 30);

    // A button's picture is part of the button: a click on it selects the type.
    clickGL(50 + 10 + 20, 50 + 390 + 20);
    waitForChange("selection", back, selectionLabel());
    EXPECT_TRUE(labelIn(shot("selected"), selectionLabel()).sameText(labelIn(back, blockName(0))));
}

TEST_F(ScreenJourney, EscTogglesThePauseMenuAndReturnToTitleResumesTheSameGame) {
    ASSERT_NO_FATAL_FAILURE(launch());
    pressStart();
    const Picture playing = waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());

    // Esc opens the menu over the game: a darker backdrop, reddish buttons
    // (both checked by menuShownIn) and a free pointer.
    openMenu();
    EXPECT_FALSE(lookStep(60, 40, 1.0)) << "the pointer is still captured under the menu";
    // E changes nothing while the menu is open.
    const Picture menu = shot("menu");
    tapKey("e");
    EXPECT_TRUE(staysLike(menu, menu.whole(), 1.0)) << "E changed the pause menu";
    EXPECT_FALSE(lookStep(-60, -40, 1.0)) << "E under the menu captured the pointer";
    // Esc again: the game exactly as before, the pointer captured.
    tapKey("Escape");
    const Picture closed = waitForPicture("menu closed", [&](const Picture& p) { return !menuShownIn(p, playing); });
    EXPECT_EQ(closed.difference(playing), 0);
    EXPECT_TRUE(lookStep(7, 7)) << "the pointer is not captured after the menu";

    // Esc with the inventory open closes the inventory and opens no menu.
    openInventory();
    tapKey("Escape");
    waitForPicture("inventory closed", [](const Picture& p) { return !inventoryShownIn(p); });
    EXPECT_TRUE(staysLike(playing, playing.whole(), 1.0)) << "something opened after the inventory closed";
    EXPECT_TRUE(lookStep(7, 7)) << "the pointer is not captured after the inventory";

    // Change the game, leave for the title, come back: the same game, same view.
    lookStraightDown();
    clickAndSeeChange(1);
    const Picture before = waitForStill("before leaving");
    openMenu();
    clickGL(400, 350); // "Return to Title"
    waitForPicture("title", titleShownIn);
    pressStart();
    const Picture resumed = waitForStill("resumed");
    EXPECT_EQ(resumed.difference(before), 0) << "the game did not resume where it was left";
}

TEST_F(ScreenJourney, SavingOverAnImmutableMapFailsAndLeavesItAsItWas) {
    ASSERT_NO_FATAL_FAILURE(launch());
    pressStart();
    waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());

    // Two saves in a row: the second replaces the first.
    ASSERT_EQ(saveFromMenu(), "World saved successfully!");
    const std::string flat = readFile(mapPath());
    EXPECT_TRUE(changesFromFlatWorld(decodeMap(flat)).empty());
    tapKey("Escape");
    ASSERT_NO_FATAL_FAILURE(primeLook());
    lookStraightDown();
    clickAndSeeChange(1);
    ASSERT_EQ(saveFromMenu(), "World saved successfully!");
    const std::string saved = readFile(mapPath());
    EXPECT_EQ(changesFromFlatWorld(decodeMap(saved)).size(), 1u);

    // Now the file cannot be written, not even by root.
    const std::size_t afterTheSaves = game->lineCount();
    const ImmutableFile frozen(mapPath());
    if (frozen.needsRoot())
        GTEST_SKIP() << "the rest needs a map that not even root can write (chattr +i), which only root can make";
    ASSERT_TRUE(frozen.ok()) << "chattr +i failed";
    tapKey("Escape");
    ASSERT_NO_FATAL_FAILURE(primeLook());
    ASSERT_NO_FATAL_FAILURE(look(0, -300, 1)); // past the hole, at the floor ahead
    waitForStill("looking ahead");
    clickAndSeeChange(1);
    const Picture changed = waitForStill("changed");
    EXPECT_EQ(saveFromMenu(), "Failed to save the world.");
    EXPECT_EQ(readFile(mapPath()), saved) << "the refused save changed the file";
    // The unsaved change goes into the recovery copy a moment after the
    // edit, saved or not: once it has, the copy is the only file beside the map.
    EXPECT_TRUE(game->waitForLine("Unsaved changes are kept in map.unsaved.bmp", 60, afterTheSaves).has_value());
    EXPECT_EQ(strayFiles(), (std::vector<std::string>{"map.bmp", "map.unsaved.bmp"}))
        << "the refused save left a file behind";

    // The game goes on: the menu is still open, Esc returns to play.
    EXPECT_TRUE(menuShownIn(shot("menu after failure"), changed));
    tapKey("Escape");
    const Picture back = waitForPicture("back", [&](const Picture& p) { return !menuShownIn(p, changed); });
    EXPECT_EQ(back.difference(changed), 0);
    EXPECT_TRUE(lookStep(7, 7)) << "the pointer is not captured after the menu";
}

} // namespace
} // namespace e2e
