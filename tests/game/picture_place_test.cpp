// Where the 800 x 600 picture lies in a window of another size, and where a
// click in that window lands on it.
#include <gtest/gtest.h>

#include "game/picture_place.h"

namespace {

TEST(PicturePlace, CentredInTheWindowAndClicksReadThroughTheSamePlace) {
    struct Case {
        int width, height;
        int left, top, bottom;
    };
    const Case cases[] = {
        {800, 600, 0, 0, 0},        // the window's own size
        {1280, 960, 240, 180, 180}, // fullscreen
        {1024, 768, 112, 84, 84},
        {1280, 941, 240, 170, 171}, // maximised below a title bar: the odd row goes below
        {801, 601, 0, 0, 1},
        {640, 480, -80, -60, -60}, // smaller: cut off evenly
        {799, 599, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const PicturePlace place = placePicture(c.width, c.height);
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

} // namespace
