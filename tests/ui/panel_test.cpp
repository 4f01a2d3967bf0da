// Click rules of panels and screens.
#include <gtest/gtest.h>

#include "ui/ui.h"

namespace {

const Color grey(0.5f, 0.5f, 0.5f, 1);

Panel button(int x, int y, int w, int h, std::function<void()> action = {}, bool clickable = true) {
    return Panel(true, clickable, x, y, w, h, grey, grey, Text::none(), std::move(action));
}

TEST(PanelClick, EdgesAreInclusive) {
    struct Case {
        int x, y;
        bool taken;
    };
    // The panel spans x 300 to 500 and y 300 to 400, so 500 and 400 still hit while 501 and 401
    // miss.
    const Case cases[] = {{300, 350, true}, {500, 350, true},  {299, 350, false}, {501, 350, false}, {400, 300, true},
                          {400, 400, true}, {400, 299, false}, {400, 401, false}, {300, 300, true},  {500, 400, true}};
    Panel panel = button(300, 300, 200, 100);
    for (const Case& c : cases)
        EXPECT_EQ(panel.handleMouseClick(c.x, c.y, 0, 0), c.taken) << c.x << "," << c.y;
}

// The panels share the square from 50 to 100, where the one added last must win. The string is
// appended to, not replaced, so an action run twice or on both panels would show.
TEST(PanelClick, TopmostSiblingTakesTheClickAndRunsItsAction) {
    std::string clicked;
    UI screen(true, true);
    screen.panels.push_back(button(0, 0, 100, 100, [&] { clicked += "lower"; }));
    screen.panels.push_back(button(50, 50, 100, 100, [&] { clicked += "upper"; }));
    EXPECT_TRUE(screen.handleMouseClick(75, 75));
    EXPECT_EQ(clicked, "upper");
    EXPECT_TRUE(screen.handleMouseClick(10, 10));
    EXPECT_EQ(clicked, "upperlower");
    EXPECT_FALSE(screen.handleMouseClick(300, 300));
}

// Child positions count from the parent's corner at (100, 100): the inert child covers y 200 to
// 250, and the last one covers 280 to 380 on both axes, past the parent's edge at 300.
TEST(PanelClick, ChildrenFirstRelativeToTheirParent) {
    std::string clicked;
    Panel parent = button(100, 100, 200, 200, [&] { clicked = "parent"; });
    parent.children.push_back(button(10, 10, 50, 50, [&] { clicked = "child"; }));
    parent.children.push_back(button(
        10, 100, 50, 50, [&] { clicked = "inert"; }, false));
    parent.children.push_back(button(180, 180, 100, 100, [&] { clicked = "outside"; }));

    EXPECT_TRUE(parent.handleMouseClick(120, 120, 0, 0)); // child at absolute 110..160
    EXPECT_EQ(clicked, "child");
    EXPECT_TRUE(parent.handleMouseClick(120, 220, 0, 0)); // a child that is not clickable: the parent takes it
    EXPECT_EQ(clicked, "parent");
    EXPECT_TRUE(parent.handleMouseClick(350, 350, 0, 0)); // the part of a child outside its parent
    EXPECT_EQ(clicked, "outside");
}

// The backdrop holds an empty std::function, which throws when called, so this also checks that a
// missing action is skipped.
TEST(PanelClick, VisibleClickablePanelTakesClicksEvenWithoutAction) {
    Panel backdrop = button(0, 0, 800, 600);
    EXPECT_TRUE(backdrop.handleMouseClick(400, 300, 0, 0));
    backdrop.clickable = false;
    EXPECT_FALSE(backdrop.handleMouseClick(400, 300, 0, 0));

    Panel hidden = button(0, 0, 800, 600);
    hidden.visible = false;
    // This child is visible, clickable and under the click, so only the parent's flag can make the
    // result false.
    hidden.children.push_back(button(0, 0, 10, 10));
    EXPECT_FALSE(hidden.handleMouseClick(5, 5, 0, 0)); // a hidden panel hides its children
}

// The same point is clicked each time over a panel that would take it, so the screen's two flags
// alone decide the result.
TEST(ScreenClick, DrawnButNotClickableScreenTakesNothing) {
    UI screen(true, false);
    screen.panels.push_back(button(0, 0, 800, 600));
    EXPECT_FALSE(screen.handleMouseClick(400, 300));
    screen.clickable = true;
    EXPECT_TRUE(screen.handleMouseClick(400, 300));
    screen.visible = false;
    EXPECT_FALSE(screen.handleMouseClick(400, 300));
}

TEST(ScreenClick, ActionMayRebuildItsOwnScreen) {
    // The inventory's buttons throw away the panel that is running them;
    // under AddressSanitizer any later touch of it is caught.
    UI screen(true, true);
    int rebuilds = 0;
    // A named std::function lets the buttons call back into it. It lives in the test, not in a
    // panel, so it survives clear(), which destroys the button's own lambda while that is still
    // running.
    std::function<void()> rebuild = [&] {
        ++rebuilds;
        screen.panels.clear();
        Panel backdrop = button(0, 0, 400, 400);
        for (int i = 0; i < 8; ++i)
            backdrop.children.push_back(button(10, 10 + 45 * i, 300, 40, [&] { rebuild(); }));
        // The screen gets a copy, so the children have to be added before this.
        screen.panels.push_back(backdrop);
    };
    rebuild();
    // Button i covers y from 10 + 45 i to 50 + 45 i, so click i lands on button i: click 1 at y =
    // 65 hits the one from 55 to 95. Each click needs the panels built by the one before.
    for (int click = 0; click < 5; ++click)
        EXPECT_TRUE(screen.handleMouseClick(20, 20 + 45 * click));
    // One direct call and five clicks, each running its action exactly once.
    EXPECT_EQ(rebuilds, 6);
    ASSERT_EQ(screen.panels.size(), 1u);
    EXPECT_EQ(screen.panels[0].children.size(), 8u);
}

} // namespace
