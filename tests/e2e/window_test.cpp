// The window from outside: its title and fixed size, and the two ways out of
// the game (closing the window, "End"), neither of which saves the world.
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/harness.h"

#include <X11/Xlib.h> // after gtest: its macros clash with gtest's names

namespace e2e {
namespace {

using WindowJourney = GameTest;

std::pair<int, int> sizeOf(Display* x, Window w) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, w, &attributes))
        return {0, 0};
    return {attributes.width, attributes.height};
}

TEST_F(WindowJourney, TitledFixedSizeAndClosingItSavesNothing) {
    ASSERT_NO_FATAL_FAILURE(launch());
    Display* x = display->x();

    char* name = nullptr;
    ASSERT_TRUE(XFetchName(x, window, &name) && name);
    EXPECT_STREQ(name, "Cubeshore");
    XFree(name);
    EXPECT_EQ(sizeOf(x, window), std::make_pair(800, 600));

    // Resized from outside, the window goes back to 800 x 600 and the picture
    // is the same as before.
    const Picture before = shot("before resize");
    XSelectInput(x, window, StructureNotifyMask);
    XSync(x, False); // listening before the resize is asked for
    xdotool({"windowsize", std::to_string(window), "640", "480"});
    std::vector<std::pair<int, int>> sizes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline &&
           !(sizes.size() >= 2 && sizes.back() == std::make_pair(800, 600))) {
        while (XPending(x)) {
            XEvent event;
            XNextEvent(x, &event);
            if (event.type == ConfigureNotify && event.xconfigure.window == window)
                sizes.emplace_back(event.xconfigure.width, event.xconfigure.height);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XSelectInput(x, window, NoEventMask);
    ASSERT_FALSE(sizes.empty()) << "the resize never reached the window";
    EXPECT_EQ(sizes.front(), std::make_pair(640, 480));
    EXPECT_EQ(sizes.back(), std::make_pair(800, 600));
    EXPECT_EQ(sizeOf(x, window), std::make_pair(800, 600));
    const Picture after = waitForPicture("after resize", [&](const Picture& p) { return p.sameAs(before, p.whole()); });
    EXPECT_EQ(after.difference(before), 0) << "the title screen looks different after the resize";

    // Change the world, then close the window: the process ends and no map is
    // written; the change is kept in the recovery copy alone.
    pressStart();
    waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());
    lookStraightDown();
    clickAndSeeChange(1);
    const std::optional<int> status = closeWindow();
    ASSERT_TRUE(status.has_value()) << "closing the window did not end the game";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(strayFiles(), std::vector<std::string>{"map.unsaved.bmp"});
    EXPECT_EQ(changesFromFlatWorld(decodeMap(readFile(folder.file("map.unsaved.bmp")))).size(), 1u);
}

TEST_F(WindowJourney, EndButtonExitsAtOnceWithoutSaving) {
    ASSERT_NO_FATAL_FAILURE(launch());
    // Change the world first: nothing of it may be saved, only kept in the recovery copy.
    pressStart();
    waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());
    lookStraightDown();
    clickAndSeeChange(1);

    openMenu();
    clickGL(400, 350); // "Return to Title"
    waitForPicture("back on the title", titleShownIn);
    const std::size_t linesBefore = game->lineCount();
    clickGL(400, 150); // "End"
    const std::optional<int> status = game->waitForExit(60);
    ASSERT_TRUE(status.has_value()) << "\"End\" did not end the game";
    EXPECT_EQ(*status, 0);
    // At most where the change is kept, once: written on the way out or a moment before.
    const std::vector<std::string> lines = game->lines();
    for (std::size_t i = linesBefore; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "Unsaved changes are kept in map.unsaved.bmp");
    EXPECT_LE(lines.size(), linesBefore + 1);
    EXPECT_EQ(strayFiles(), std::vector<std::string>{"map.unsaved.bmp"});
    EXPECT_EQ(changesFromFlatWorld(decodeMap(readFile(folder.file("map.unsaved.bmp")))).size(), 1u);
}

} // namespace
} // namespace e2e
