// One frame in a real GL context: what it draws (the inventory's block pictures
// from a real atlas among it) and the GL state it leaves.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "block/atlas.h"
#include "block/bmp_encoder.h"
#include "fresh_game.h"
#include "game/clicks.h"
#include "game/frame.h"
#include "game/inventory.h"
#include "game/loop.h"
#include "game/messages.h"
#include "seven_notes.h"
#include "support/temp_dir.h"

namespace {

// Reads one pixel of the last drawn frame, each channel 0..255. GL counts rows from the bottom of
// the window, the same way the panels' coordinates run, so (50, 550) is near the top of the 800 x
// 600 picture.
std::array<int, 3> framePixel(int x, int y) {
    glReadBuffer(GL_BACK); // llvmpipe keeps the swapped picture in the back buffer too
    unsigned char rgb[3] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

// The margin of 2 per channel absorbs the rounding from float colours to bytes: the sky's 0.53,
// 0.81, 0.92 times 255 are 135.15, 206.55 and 234.6, expected as 135, 207, 235.
void expectColour(std::array<int, 3> got, std::array<int, 3> want) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 2) << "channel " << i;
}

// Only for queries that give a single value. A query GL refuses leaves the 0 and records an error
// for the next glGetError.
int integer(GLenum what) {
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

// The FreshGame member is built before SetUp runs, so the player is reset first and then moved to
// the middle of a block column. The GL context outlives each test, which is why the depth test is
// switched on here and not assumed.
class Frame : public testing::Test {
protected:
    void SetUp() override {
        player.position = Vector(64.5f, 1, 64.5f);
        glEnable(GL_DEPTH_TEST);
    }

    FreshGame game;
};

// Runs once with the title up and once in play, as the two draw different things. Comparing stack
// depths before and after finds a push without its pop: one frame would survive it, but the stack
// would grow with each further frame until it overflowed.
TEST_F(Frame, LeavesTheStateEveryFrameStartsFrom) {
    for (bool title : {true, false}) {
        titleUI.visible = title;
        glMatrixMode(GL_MODELVIEW);
        const int modelviewDepth = integer(GL_MODELVIEW_STACK_DEPTH);
        const int projectionDepth = integer(GL_PROJECTION_STACK_DEPTH);
        display();
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
        EXPECT_EQ(integer(GL_MODELVIEW_STACK_DEPTH), modelviewDepth);
        EXPECT_EQ(integer(GL_PROJECTION_STACK_DEPTH), projectionDepth);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(Frame, TitleCoversTheSkyAndPlayShowsIt) {
    display();
    expectColour(framePixel(50, 550), {0, 0, 0});        // the black backdrop
    expectColour(framePixel(310, 350), {255, 255, 255}); // "Start", away from its label
    for (const auto& chunkRow : world->chunks)
        for (const auto& chunkColumn : chunkRow)
            for (const auto& chunk : chunkColumn)
                EXPECT_TRUE(chunk->dirty); // the title draws no world

    titleUI.visible = false;
    display();
    expectColour(framePixel(50, 550), {135, 207, 235}); // sky: 0.53, 0.81, 0.92
    expectColour(framePixel(700, 580), {135, 207, 235});
    const auto ground = framePixel(400, 20);
    EXPECT_NE(ground, (std::array<int, 3>{135, 207, 235})); // the floor below the horizon
    const auto crosshair = framePixel(400, 300);
    EXPECT_LT(crosshair[0] + crosshair[1] + crosshair[2], 3 * 135); // the dark "+" at the centre
}

// Start-up notes are drawn in the problem colour, orange.
bool isNoteColour(const unsigned char* p) { return p[0] > 200 && p[1] > 110 && p[1] < 190 && p[2] < 90; }

// Seven notes on the title, long file names among them: every line of every
// note is drawn inside its box, nothing of them outside the boxes, and the
// buttons, the name and the controls line look as they do with no note.
TEST_F(Frame, TheTitleShowsSevenNotesWholeAndEveryButtonClear) {
    showRecoverButton(true);
    display();
    std::vector<unsigned char> bare(800 * 600 * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, bare.data());

    const std::vector<std::string> notes = sevenTitleNotes();
    for (const std::string& note : notes)
        showStartupNote(note);
    display();
    std::vector<unsigned char> shown(bare.size());
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, shown.data());
    const auto at = [](std::vector<unsigned char>& pixels, int x, int y) {
        return &pixels[std::size_t(y * 800 + x) * 3];
    };

    // Start, End, Recover, the name's letters and the controls line.
    const struct {
        int x, y, width, height;
    } kept[] = {{300, 300, 201, 101},
                {300, 100, 201, 101},
                {525, 300, 201, 101},
                {300, 484, 200, 32},
                {0, 43, 800, 22}};
    for (const auto& r : kept) {
        int changed = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                changed += !std::equal(at(shown, x, y), at(shown, x, y) + 3, at(bare, x, y));
        EXPECT_EQ(changed, 0) << "pixels changed in " << r.x << ", " << r.y << ", " << r.width << " x " << r.height;
    }

    const std::vector<NoteBox> boxes = layOutNotes(notes, noteAreas(NoteScreen::title), NoteSizes(),
                                                   [](const std::string& t) { return Text::width(t); });
    ASSERT_EQ(boxes.size(), notes.size()) << "not every note has a place";
    std::vector<bool> inBox(800 * 600, false);
    const NoteSizes sizes;
    for (const NoteBox& box : boxes) {
        ASSERT_GE(box.note, 0);
        EXPECT_TRUE(box.x >= 0 && box.x + box.width <= 800) << box.note;
        for (int y = box.y; y <= box.y + box.height; ++y)
            for (int x = box.x; x <= box.x + box.width; ++x)
                inBox[std::size_t(y * 800 + x)] = true;
        for (std::size_t line = 0; line < box.lines.size(); ++line) {
            const int top = box.y + box.height - sizes.margin - int(line) * sizes.lineHeight;
            int orange = 0;
            for (int y = top - sizes.lineHeight; y < top; ++y)
                for (int x = box.x; x < box.x + box.width; ++x)
                    orange += isNoteColour(at(shown, x, y));
            // Every letter draws some pixels; a dot at least two.
            EXPECT_GE(orange, 2 * int(box.lines[line].size())) << "note " << box.note << ": " << box.lines[line];
        }
    }
    int strays = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            strays += !inBox[std::size_t(y * 800 + x)] && isNoteColour(at(shown, x, y));
    EXPECT_EQ(strays, 0) << "note letters outside the boxes";
}

TEST_F(Frame, PauseMenuDrawsOverTheWorld) {
    titleUI.visible = false;
    menuUI.visible = true;
    display();
    const auto backdrop = framePixel(150, 550 - 100); // inside the half-black backdrop, beside the buttons
    // Half-black over the sky leaves a blue of about 118, under the limit of 176; the bare sky's
    // 235 is over it.
    EXPECT_LT(backdrop[2], 235 * 3 / 4);
    const auto button = framePixel(310, 390); // "Return to Title": a red tint
    // Sky and plain darkening both keep blue above red, so more red than blue can only come from
    // the button's tint.
    EXPECT_GT(button[0], button[2]);
    menuUI.visible = false;
}

// The back buffer's pixels from (x, y), GL's bottom-left origin.
std::vector<unsigned char> readPixels(int x, int y, int width, int height) {
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Resizes the test's window (no window manager: at once), waits for it and
// tells the game, as GLUT would. The driver sees the new size in the frame
// after: one is drawn and thrown away.
void resizeWindow(int width, int height) {
    glutReshapeWindow(width, height);
    for (int i = 0; i < 400 && (glutGet(GLUT_WINDOW_WIDTH) != width || glutGet(GLUT_WINDOW_HEIGHT) != height); ++i)
        glutMainLoopEvent();
    ASSERT_EQ(glutGet(GLUT_WINDOW_WIDTH), width);
    ASSERT_EQ(glutGet(GLUT_WINDOW_HEIGHT), height);
    reshape(width, height);
    display();
}

// Where a window manager imposes another size, the picture is the same,
// centred in the window, and the rest is black.
TEST_F(Frame, InALargerWindowTheSamePictureIsCentredOnBlack) {
    for (bool title : {true, false}) {
        SCOPED_TRACE(title ? "title" : "playing");
        titleUI.visible = title;
        display();
        const std::vector<unsigned char> own = readPixels(0, 0, 800, 600);

        ASSERT_NO_FATAL_FAILURE(resizeWindow(1024, 768));
        display();
        const std::vector<unsigned char> centred = readPixels(112, 84, 800, 600);
        int differing = 0, firstAt = -1;
        for (std::size_t i = 0; i < own.size(); i += 3)
            if (own[i] != centred[i] || own[i + 1] != centred[i + 1] || own[i + 2] != centred[i + 2]) {
                if (differing++ == 0)
                    firstAt = int(i / 3);
            }
        EXPECT_EQ(differing, 0) << "pixels differ from the picture at 800 x 600, the first at (" << firstAt % 800
                                << ", " << firstAt / 800 << ")";
        for (const auto& [x, y] : {std::pair{0, 0}, {111, 400}, {912, 400}, {500, 83}, {500, 684}, {1023, 767}})
            expectColour(framePixel(x, y), {0, 0, 0});
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        ASSERT_NO_FATAL_FAILURE(resizeWindow(800, 600));
    }
}

// A button of a screen: the panel and its rectangle in the picture.
struct Button {
    Panel* panel;
    int x, y, width, height;
};

std::vector<Button> buttonsOf(UI& screen) {
    std::vector<Button> buttons;
    for (Panel& p : screen.panels) {
        if (p.onClick && p.visible && p.clickable)
            buttons.push_back({&p, p.x, p.y, p.width, p.height});
        for (Panel& child : p.children)
            if (child.onClick && child.visible && child.clickable)
                buttons.push_back({&child, p.x + child.x, p.y + child.y, child.width, child.height});
    }
    return buttons;
}

// At every size a window manager may impose, from 320 x 240 up, each button
// of each screen lies inside the window, looks there as it does at 800 x 600
// (near its corners, clear of its label, whose letters keep their size), and
// a click there runs its action, through the real reshape and the frame.
TEST_F(Frame, AtEveryWindowSizeEveryButtonIsInsideAndAnswersWhereItIsDrawn) {
    player.angle = Angle(1.2f, 0); // the sky behind the menu and the inventory
    showRecoverButton(true);
    inventoryPage = 1;
    buildInventoryUI(); // both page buttons clickable
    const struct {
        const char* what;
        UI* screen;
    } screens[] = {{"title", &titleUI}, {"menu", &menuUI}, {"inventory", &inventoryUI}};
    const std::pair<int, int> sizes[] = {{320, 240}, {400, 300}, {500, 400},  {640, 480},  {792, 569},
                                         {799, 599}, {800, 600}, {1024, 768}, {1280, 500}, {1600, 1200}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.what);
        titleUI.visible = titleUI.clickable = screen.screen == &titleUI;
        for (UI* other : {&menuUI, &inventoryUI})
            other->visible = other->clickable = screen.screen == other;
        mouse.uiMode = true;
        ASSERT_NO_FATAL_FAILURE(resizeWindow(800, 600));
        display();
        const std::vector<unsigned char> own = readPixels(0, 0, 800, 600);
        const std::vector<Button> buttons = buttonsOf(*screen.screen);
        ASSERT_GE(buttons.size(), 2u);
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            ASSERT_NO_FATAL_FAILURE(resizeWindow(width, height));
            display();
            const PicturePlace place = picturePlace();
            const std::vector<unsigned char> shown = readPixels(0, 0, width, height);
            for (const Button& b : buttons) {
                SCOPED_TRACE(b.panel->text.content);
                // The button's corners as drawn, 2 window pixels in.
                const int left = place.left + int(std::ceil(b.x * place.scale)) + 2;
                const int right = place.left + int(std::floor((b.x + b.width) * place.scale)) - 2;
                const int lowest = place.bottom + int(std::ceil(b.y * place.scale)) + 2;
                const int highest = place.bottom + int(std::floor((b.y + b.height) * place.scale)) - 2;
                ASSERT_TRUE(left >= 0 && right < width && lowest >= 0 && highest < height)
                    << "outside the window: " << left << ".." << right << " x " << lowest << ".." << highest;
                const std::pair<int, int> corners[] = {{left, lowest},
                                                       {right, lowest},
                                                       {left, highest},
                                                       {right, highest}};
                for (const auto& [x, y] : corners) {
                    // Where a click at this pixel lands, and what the frame at 800 x 600 has there.
                    const PicturePoint p = pictureAt(place, x, height - 1 - y);
                    const int ownX = std::clamp(p.x, 0, 799), ownY = std::clamp(p.y - 1, 0, 599);
                    const unsigned char* want = &own[std::size_t(ownY * 800 + ownX) * 3];
                    const unsigned char* got = &shown[std::size_t(y * width + x) * 3];
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(got[c], want[c], 2) << "at " << x << ", " << y << " channel " << c;
                    int runs = 0;
                    const std::function<void()> action = b.panel->onClick;
                    b.panel->onClick = [&runs] { ++runs; };
                    mouseClick(GLUT_LEFT_BUTTON, GLUT_DOWN, x, height - 1 - y);
                    b.panel->onClick = action;
                    EXPECT_EQ(runs, 1) << "a click at " << x << ", " << y << " (picture " << p.x << ", " << p.y
                                       << ") missed it";
                }
            }
        }
    }
    ASSERT_NO_FATAL_FAILURE(resizeWindow(800, 600));
}

// Draws the world from the player's camera and returns the whole picture. With everyList false it
// is the game's own draw, which may leave chunks out; with true each chunk is drawn without asking
// whether it is empty or in view. The ordinary draw runs first in both cases, so neither depends
// on an earlier call having prepared the chunks.
std::vector<unsigned char> drawWorld(bool everyList) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadWorldProjection();
    player.applyCamera();
    glEnable(GL_TEXTURE_2D);
    world->display(terrainAtlasID);
    if (everyList) {
        // Depth has to be cleared along with colour: under GL's default depth function the same
        // surfaces, drawn again at equal depth, would be rejected and the picture would stay
        // blank.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const auto& plane : world->chunks)
            for (const auto& row : plane)
                for (const auto& chunk : row)
                    chunk->display();
    }
    glDisable(GL_TEXTURE_2D);
    // A row is 800 * 3 = 2400 bytes, a multiple of 4, so the rows are packed without gaps whether
    // the pack alignment is 1 or GL's default 4.
    std::vector<unsigned char> pixels(800 * 600 * 3);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST_F(Frame, SkippingEmptyAndUnseenChunksChangesNoPixel) {
    // Some relief, so that chunks above, below and around the player show faces.
    for (int i = 0; i < 128; i += 3) {
        // Stone at heights 20 to 69 along x, a diagonal rising through y and z, and a strip of
        // water just above the floor, so that the views meet both solid and non-solid blocks in
        // many chunks.
        world->setBlock(i, 20 + i % 50, 70, 3);
        world->setBlock(60, i, i, 4);
        world->setBlock(i, 1, 30, 23);
    }
    // Pitch comes first, then yaw, both in radians: level, down, up, almost straight down, and
    // slightly up while turned to the side.
    const Angle views[] = {Angle(0, 0), Angle(-0.8f, 1), Angle(0.6f, -2.5f), Angle(-1.5f, 3), Angle(0.2f, 1.7f)};
    for (const Angle& view : views) {
        player.angle = view;
        // The two pictures must match byte for byte. C++ does not fix which operand is drawn
        // first, so both calls must work in either order.
        EXPECT_TRUE(drawWorld(false) == drawWorld(true)) << view.pitch << ", " << view.yaw;
    }
}

// An 8 x 8, 32-bit picture: the left half one colour with `leftAlpha`, the
// right half another with `rightAlpha`.
Picture halves(std::uint8_t leftAlpha, std::uint8_t rightAlpha) {
    // Pixels are appended row by row, 8 * 8 * 4 = 256 bytes in all. The rows are alike, so the
    // picture looks the same whichever row a reader takes as the first.
    Picture p{8, 8, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            p.rgba.insert(p.rgba.end(), x < 4 ? std::initializer_list<std::uint8_t>{230, 30, 20, leftAlpha}
                                              : std::initializer_list<std::uint8_t>{20, 200, 40, rightAlpha});
    return p;
}

TEST_F(Frame, InventoryPictureWithAlphaZeroEverywhereShowsOpaqueWhileRealTransparencyStays) {
    const struct {
        const char* what;
        Picture picture;
        bool leftShows, rightShows;
    } cases[] = {
        {"a 32-bit picture whose writer left alpha 0 everywhere", halves(0, 0), true, true},
        {"a picture transparent on its left only", halves(0, 255), false, true},
        {"an opaque picture", halves(255, 255), true, true},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        initTextureAtlas(terrainAtlasID);
        // Soil (ID 1), the first button: its side picture's slot gets the file.
        const UVRect side = world->registry.get(1).skin.side;
        int slot = int(side.vMin * atlasRows + 0.5f) * atlasColumns + int(side.uMin * atlasColumns + 0.5f);
        const std::string path = dir.file("side.bmp");
        ASSERT_TRUE(writeFileBytes(path, encodeBMP(c.picture, {32, false, 0})));
        testing::internal::CaptureStdout();
        addFileToAtlas(path.c_str(), slot, terrainAtlasID);
        testing::internal::GetCapturedStdout();

        titleUI.visible = false;
        inventoryUI.visible = true;
        buildInventoryUI();
        display();
        // The first button's 32 x 32 picture: backdrop (50, 50) + button (10, 390) + (4, 4).
        const int left = 50 + 10 + 4, bottom = 50 + 390 + 4;
        const std::array<int, 3> leftHalf = framePixel(left + 8, bottom + 16),
                                 rightHalf = framePixel(left + 24, bottom + 16);
        const std::array<int, 3> button = framePixel(left + 60, bottom + 30); // beside the picture, above the name
        auto near = [](std::array<int, 3> a, std::array<int, 3> b) {
            return std::abs(a[0] - b[0]) <= 2 && std::abs(a[1] - b[1]) <= 2 && std::abs(a[2] - b[2]) <= 2;
        };
        EXPECT_EQ(near(leftHalf, {230, 30, 20}), c.leftShows)
            << leftHalf[0] << ", " << leftHalf[1] << ", " << leftHalf[2];
        EXPECT_EQ(near(leftHalf, button), !c.leftShows) << "the button does not show through the clear half";
        EXPECT_EQ(near(rightHalf, {20, 200, 40}), c.rightShows)
            << rightHalf[0] << ", " << rightHalf[1] << ", " << rightHalf[2];

        glDeleteTextures(1, &terrainAtlasID);
        terrainAtlasID = 0;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

} // namespace
