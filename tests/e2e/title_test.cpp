// Start-up as a player meets it: the console while the textures load, the
// title screen, and the first view of the world after "Start".
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

using TitleJourney = GameTest;

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool isMagenta(const Rgb& c) { return c.r > 200 && c.g < 80 && c.b > 200; }
bool isBlack(const Rgb& c) { return c.r == 0 && c.g == 0 && c.b == 0; }

// Where the dark pixels of an area are, on average.
bool darkCentre(const Picture& p, const Rect& area, double& cx, double& cy, int& n) {
    double sx = 0, sy = 0;
    n = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (isDark(p.at(x, y))) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n == 0)
        return false;
    cx = sx / n;
    cy = sy / n;
    return true;
}

TEST_F(TitleJourney, LoadsEveryTextureThenShowsTheTitleWhichHoldsTheWorldStill) {
    ASSERT_NO_FATAL_FAILURE(launch());

    // The console: every texture into the atlas, in order, then the new world.
    const std::optional<std::size_t> generated = game->waitForLine("Load failed... Generating new world.", 60);
    ASSERT_TRUE(generated.has_value());
    const std::vector<std::string> console = game->lines();
    std::vector<std::string> atlas;
    for (std::size_t i = 0; i < console.size(); ++i) {
        EXPECT_FALSE(startsWith(console[i], "[ERROR]")) << "line " << i << ": " << console[i];
        if (startsWith(console[i], "[ATLAS] Added: ")) {
            EXPECT_LT(i, *generated) << "a texture was added after the world was made";
            atlas.push_back(console[i]);
        }
    }
    ASSERT_EQ(atlas.size(), 306u);
    EXPECT_EQ(atlas.front(), "[ATLAS] Added: img/nf/top.bmp to slot (0,0)");
    EXPECT_EQ(atlas.back(), "[ATLAS] Added: img/cl_karada/top.bmp to slot (17,9)");

    // The title screen: black backdrop, magenta "Cubeshore", two white buttons
    // with magenta labels, and the controls in grey along the bottom.
    const Picture title = shot("title");
    const auto titleShownAt = std::chrono::steady_clock::now();
    keepForReadme(title, "title.ppm");
    const Rect controls = glRect(0, 34, 800, 74);
    for (const Rect& black : {glRect(0, 74, 297, 600), glRect(503, 74, 800, 600), glRect(303, 203, 497, 297),
                              glRect(303, 403, 497, 447), glRect(303, 74, 497, 97), glRect(0, 0, 800, 34)})
        EXPECT_EQ(title.count(black, [](const Rgb& c) { return !isBlack(c); }), 0)
            << "not black at " << black.x << "," << black.y << " " << black.width << "x" << black.height;
    // One line of grey letters, centred, reaching well past both buttons' sides.
    int left = windowWidth, right = -1, letters = 0;
    for (int y = controls.y; y < controls.y + controls.height; ++y)
        for (int x = 0; x < windowWidth; ++x) {
            const Rgb c = title.at(x, y);
            if (isBlack(c))
                continue;
            EXPECT_LE(channelDistance(c, Rgb{191, 191, 191}), 2) << "not grey at " << x << "," << y;
            left = std::min(left, x);
            right = std::max(right, x);
            ++letters;
        }
    EXPECT_GT(letters, 400) << "no controls line";
    EXPECT_LT(left, 200);
    EXPECT_GT(right, 600);
    EXPECT_NEAR((left + right) / 2.0, 400, 4) << "the controls line is not centred";
    double cx = 0, cy = 0;
    int magenta = 0;
    for (int y = titlePanel().y; y < titlePanel().y + titlePanel().height; ++y)
        for (int x = titlePanel().x; x < titlePanel().x + titlePanel().width; ++x)
            if (isMagenta(title.at(x, y))) {
                cx += x;
                cy += y;
                ++magenta;
            }
    ASSERT_GT(magenta, 60) << "no magenta title";
    EXPECT_NEAR(cx / magenta, 400, 10) << "the title is not centred";
    EXPECT_NEAR(cy / magenta, 100, 8) << "the title is not centred";
    for (const Rect& button : {startButton(), endButton()}) {
        EXPECT_GT(title.count(button, [](const Rgb& c) { return c.r >= 250 && c.g >= 250 && c.b >= 250; }),
                  0.85 * button.width * button.height);
        EXPECT_GT(title.count(button, isMagenta), 20) << "no magenta label";
    }

    // Clicks beside the buttons and on the title, E and Esc change nothing.
    clickGL(150, 300);
    clickGL(650, 250);
    clickGL(400, 500);
    clickGL(400, 270); // between "Start" and "End"
    tapKey("e");
    tapKey("Escape");
    EXPECT_TRUE(staysLike(title, title.whole(), 1.5)) << "the title screen changed";

    // A free fall from the start height to the floor takes about 1.3 s. After
    // longer than that on the title (the checks above count), the first frame
    // of the game still shows the player high above the floor: the floor's far
    // edge lies well below the centre, and just below the centre there is only sky.
    std::this_thread::sleep_until(titleShownAt + std::chrono::milliseconds(2500));
    pressStart();
    const Picture first = shot("first frame");
    const Rect belowCentre{380, 320, 40, 20};
    EXPECT_EQ(first.count(belowCentre, isSky), belowCentre.width * belowCentre.height)
        << "the player was not high up when the game started";
    // Once landed, the floor reaches up to just below the centre.
    const Picture landed = waitUntilLanded();
    EXPECT_EQ(landed.count(belowCentre, isSky), 0);
}

TEST_F(TitleJourney, StartShowsSkyAboveGroundBelowAndTheCrosshairInTheMiddle) {
    ASSERT_NO_FATAL_FAILURE(launch());
    pressStart();
    const Picture view = waitUntilLanded();

    // Sky everywhere above the horizon but for the crosshair.
    const Rect upper{0, 0, 800, 285}, left{0, 285, 385, 25}, right{415, 285, 385, 25};
    EXPECT_LE(channelDistance(view.mean(upper), skyColor), 2.0) << describe(view.mean(upper));
    for (const Rect& r : {upper, left, right})
        EXPECT_EQ(view.count(r, isSky), r.width * r.height);

    // The textured soil below: no sky, brownish.
    const Rect lower{0, 420, 800, 180};
    EXPECT_EQ(view.count(lower, isSky), 0);
    const Rgb soil = view.mean(lower);
    EXPECT_GT(soil.r, soil.b + 10) << "the ground is not brownish: " << describe(soil);
    EXPECT_GT(channelDistance(soil, skyColor), 60) << describe(soil);

    // The crosshair: dark pixels gathered round the centre (400, 300).
    double cx = 0, cy = 0;
    int dark = 0;
    ASSERT_TRUE(darkCentre(view, Rect{385, 285, 30, 26}, cx, cy, dark)) << "no crosshair";
    EXPECT_GE(dark, 10);
    EXPECT_NEAR(cx, 400, 3);
    EXPECT_NEAR(cy, 300, 5);
}

} // namespace
} // namespace e2e
