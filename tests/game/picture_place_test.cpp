// Where the 800 x 600 picture lies in a window of another size, and where a
// click in that window lands on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/picture_place.h"

namespace {

TEST(PicturePlace, CentredInTheWindowAndClicksReadThroughTheSamePlace) {
    struct Case {
        int width, height;
        int left, top, bottom;
    };
    const Case cases[] = {
        {800, 600, 0, 0, 0},                                    // the window's own size
        {1280, 960, 240, 180, 180},                             // fullscreen
        {1024, 768, 112, 84, 84},   {1280, 941, 240, 170, 171}, // maximised below a title bar: the odd row goes below
        {801, 601, 0, 0, 1},        {1600, 1200, 400, 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const PicturePlace place = placePicture(c.width, c.height);
        EXPECT_EQ(place.scale, 1);
        EXPECT_EQ(place.left, c.left);
        EXPECT_EQ(place.top, c.top);
        EXPECT_EQ(place.bottom, c.bottom);
        EXPECT_EQ(place.top + 600 + place.bottom, c.height); // the drawing and the clicks share one place
        EXPECT_EQ(place.fillsWindow(), c.width == 800 && c.height == 600);
        // The picture's corners and the middle of "Start" (300..500 x 300..400).
        const PicturePoint topLeft = pictureAt(place, c.left, c.top);
        EXPECT_EQ(topLeft.x, 0);
        EXPECT_EQ(topLeft.y, 600);
        const PicturePoint bottomRight = pictureAt(place, c.left + 800, c.top + 600);
        EXPECT_EQ(bottomRight.x, 800);
        EXPECT_EQ(bottomRight.y, 0);
        const PicturePoint start = pictureAt(place, c.left + 400, c.top + 250);
        EXPECT_EQ(start.x, 400);
        EXPECT_EQ(start.y, 350);
    }
}

// A window smaller either way has the whole picture, scaled evenly to fit
// and centred; every window pixel reads as the picture pixel drawn under it.
TEST(PicturePlace, ScaledDownWholeInASmallerWindow) {
    struct Case {
        int width, height;
        double scale;
        int drawnWidth, drawnHeight, left, top;
    };
    const Case cases[] = {
        {320, 240, 0.4, 320, 240, 0, 0},          {500, 400, 0.625, 500, 375, 0, 12},
        {792, 569, 569 / 600.0, 759, 569, 16, 0}, // jwm's maximise
        {640, 480, 0.8, 640, 480, 0, 0},          {799, 599, 599 / 600.0, 799, 599, 0, 0},
        {1600, 300, 0.5, 400, 300, 600, 0},       {321, 1000, 321 / 800.0, 321, 241, 0, 379},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const PicturePlace place = placePicture(c.width, c.height);
        EXPECT_DOUBLE_EQ(place.scale, c.scale);
        EXPECT_EQ(place.drawnWidth, c.drawnWidth);
        EXPECT_EQ(place.drawnHeight, c.drawnHeight);
        EXPECT_EQ(place.left, c.left);
        EXPECT_EQ(place.top, c.top);
        EXPECT_EQ(place.top + place.drawnHeight + place.bottom, c.height);
        EXPECT_LE(place.left + place.drawnWidth, c.width);
        // Every pixel of the drawn picture lands on the picture, in order.
        int lastX = -1;
        for (int x = place.left; x < place.left + place.drawnWidth; ++x) {
            const PicturePoint p = pictureAt(place, x, place.top);
            EXPECT_GT(p.x, lastX);
            EXPECT_GE(p.x, 0);
            EXPECT_LT(p.x, 800);
            lastX = p.x;
        }
        EXPECT_GE(lastX, 798);
        const PicturePoint topRow = pictureAt(place, place.left, place.top);
        const PicturePoint bottomRow = pictureAt(place, place.left, place.top + place.drawnHeight - 1);
        EXPECT_LE(topRow.y, 600);
        EXPECT_GE(topRow.y, 598);
        EXPECT_GE(bottomRow.y, 1);
        EXPECT_LE(bottomRow.y, 3);
        // The middle of "Start" (picture 400, 350) is the window point it is drawn at.
        const int startX = place.left + int(400 * c.scale), startY = place.top + int(250 * c.scale);
        const PicturePoint start = pictureAt(place, startX, startY);
        EXPECT_NEAR(start.x, 400, 3);
        EXPECT_NEAR(start.y, 350, 3);
    }
}

} // namespace
