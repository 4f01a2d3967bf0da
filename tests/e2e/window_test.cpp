// The window from outside: its title, icon and fixed size, and the two ways
// out of the game (closing the window, "End"), neither of which saves the world.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "support/image_magick.h"

#include <X11/Xatom.h> // after gtest: Xlib's macros clash with gtest's names
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/sync.h>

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
    EXPECT_EQ(changesFromFlatWorld(decodeMap(mapOfCopy(readFile(folder.file("map.unsaved.bmp"))))).size(), 1u);
}

// The window's property `name` of CARDINALs (the icon's: for each icon, its
// width, height and pixels as 0xAARRGGBB). Empty when there is none.
std::vector<unsigned long> cardinalProperty(Display* x, Window w, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> words;
    if (XGetWindowProperty(x, w, XInternAtom(x, name, False), 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count,
                           &left, &data) == Success &&
        data) {
        if (type == XA_CARDINAL && format == 32) // format 32 arrives as longs, each 32 bits
            words.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
        XFree(data);
    }
    return words;
}

std::int64_t counterValue(Display* x, XSyncCounter counter) {
    XSyncValue value;
    if (!XSyncQueryCounter(x, counter, &value))
        return -1;
    return std::int64_t(XSyncValueHigh32(value)) * (std::int64_t(1) << 32) + XSyncValueLow32(value);
}

// A message of the frame-sync protocol to the window, as a manager sends it.
void sendToWindow(Display* x, Window w, Atom type, const std::vector<long>& data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    XSendEvent(x, w, False, NoEventMask, &event);
    XFlush(x);
}

// The window takes part in the frame-sync protocol of managers and
// compositors: a manager's request (openbox's, for the basic counter, as it
// resizes the window) or a compositor's (mutter's, for the extended one) is
// answered by a frame drawn; the extended counter is even between frames.
// A compositor's news of the frames it showed, whose first field is a
// counter's value, is never taken for the close request it may equal.
TEST_F(WindowJourney, TheManagersFrameRequestsAreAnsweredAndItsFrameNewsClosesNothing) {
    ASSERT_NO_FATAL_FAILURE(launch());
    Display* x = display->x();
    int syncEvent = 0, syncError = 0, major = 0, minor = 0;
    ASSERT_TRUE(XSyncQueryExtension(x, &syncEvent, &syncError) && XSyncInitialize(x, &major, &minor));
    const Atom closeRequest = XInternAtom(x, "WM_DELETE_WINDOW", False);
    const Atom syncRequest = XInternAtom(x, "_NET_WM_SYNC_REQUEST", False);
    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(x, window, &protocols, &count));
    const std::vector<Atom> named(protocols, protocols + count);
    XFree(protocols);
    EXPECT_EQ(std::count(named.begin(), named.end(), closeRequest), 1);
    EXPECT_EQ(std::count(named.begin(), named.end(), syncRequest), 1);
    const std::vector<unsigned long> counters = cardinalProperty(x, window, "_NET_WM_SYNC_REQUEST_COUNTER");
    ASSERT_EQ(counters.size(), 2u) << "the window names no basic and extended counter";
    const XSyncCounter basic = counters[0], extended = counters[1];

    const Atom wmProtocols = XInternAtom(x, "WM_PROTOCOLS", False);
    const auto request = [&](std::int64_t value, bool ofExtended) {
        sendToWindow(x, window, wmProtocols,
                     {long(syncRequest), CurrentTime, long(value & 0xffffffff), long(value >> 32), ofExtended ? 1 : 0});
    };
    // A compositor's news with the close request's atom as its value; then a
    // request, answered only once the news before it was read.
    const std::int64_t asked = counterValue(x, extended) + 240;
    for (const char* news : {"_NET_WM_FRAME_DRAWN", "_NET_WM_FRAME_TIMINGS"})
        sendToWindow(x, window, XInternAtom(x, news, False), {long(closeRequest), 0, 0, 0, 0});
    request(asked, true);
    EXPECT_TRUE(waitUntil([&] { return counterValue(x, extended) >= asked; }))
        << "the compositor's request was not answered: the counter stays at " << counterValue(x, extended);
    // The game may be in another frame by now (its answer is a change it
    // draws on): that one too ends with the counter even.
    EXPECT_TRUE(waitUntil([&] { return counterValue(x, extended) % 2 == 0; }))
        << "the extended counter stays odd: a frame never ended";
    EXPECT_TRUE(game->running()) << "the compositor's news of a frame closed the window";

    for (const std::int64_t value : {std::int64_t(17), (std::int64_t(1) << 32) + 5}) {
        request(value, false);
        EXPECT_TRUE(waitUntil([&] { return counterValue(x, basic) == value; }))
            << "the manager's request for " << value << " was not answered: the basic counter is "
            << counterValue(x, basic);
    }
    EXPECT_TRUE(game->running());
    const Picture title = shot("title");
    pressStart(); // the game plays on as before
    waitForChange("playing", title, title.whole());
}

// Task bars and window lists show the window's own icon: the one that the
// desktop entry names, pixel for pixel at each size the window offers.
TEST_F(WindowJourney, TheWindowCarriesTheDesktopIcon) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const std::vector<unsigned long> words = cardinalProperty(display->x(), window, "_NET_WM_ICON");
    ASSERT_FALSE(words.empty()) << "the window has no icon";
    std::vector<int> sizes;
    for (std::size_t at = 0; at + 2 <= words.size();) {
        const unsigned long width = words[at], height = words[at + 1];
        ASSERT_EQ(width, height);
        ASSERT_LE(at + 2 + width * height, words.size()) << "the property ends inside an icon";
        const int size = int(width);
        sizes.push_back(size);
        const std::string png = std::string(CUBESHORE_SOURCE_DIR) + "/packaging/icons/cubeshore-" +
                                std::to_string(size) + ".png";
        const std::vector<std::uint8_t> rgba = imageMagickPixels({png}).front();
        ASSERT_EQ(rgba.size(), std::size_t(size) * std::size_t(size) * 4) << png;
        int differing = 0;
        for (std::size_t i = 0; i < std::size_t(size) * std::size_t(size); ++i) {
            const unsigned long pixel = words[at + 2 + i] & 0xffffffffu; // Xlib widens them as signed
            const std::uint8_t* p = &rgba[i * 4];
            const unsigned long expected = p[3] == 0 ? 0ul
                                                     : (unsigned long)p[3] << 24 | (unsigned long)p[0] << 16 |
                                                           (unsigned long)p[1] << 8 | p[2];
            differing += pixel == expected ? 0 : 1;
        }
        EXPECT_EQ(differing, 0) << "of the window's icon at " << size << " x " << size << " and " << png;
        at += 2 + width * height;
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64}));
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
    EXPECT_EQ(changesFromFlatWorld(decodeMap(mapOfCopy(readFile(folder.file("map.unsaved.bmp"))))).size(), 1u);
}

} // namespace
} // namespace e2e
