#include "game/picture_place.h"

#include "game/game.h"
#include "window/x_window.h"

namespace {

// Rounds down for negative numbers too, so that a window one pixel smaller
// than the picture cuts it as one pixel larger extends it: on the same side.
int halfRoundedDown(int n) { return n >= 0 ? n / 2 : -((1 - n) / 2); }

} // namespace

PicturePlace placePicture(int width, int height) {
    PicturePlace place;
    place.width = width;
    place.height = height;
    place.left = halfRoundedDown(width - windowWidth);
    place.top = halfRoundedDown(height - windowHeight);
    place.bottom = height - windowHeight - place.top;
    return place;
}

PicturePoint pictureAt(const PicturePlace& place, int x, int y) {
    return {x - place.left, windowHeight - (y - place.top)};
}
