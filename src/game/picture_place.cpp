#include "game/picture_place.h"

#include <algorithm>
#include <cmath>

#include "window/x_window.h"

PicturePlace placePicture(int width, int height) {
    PicturePlace place;
    place.width = width;
    place.height = height;
    place.scale = std::min({1.0, double(width) / windowWidth, double(height) / windowHeight});
    if (place.scale < 1) {
        // The scaled picture never passes the window's edge on the side that sets the scale.
        place.drawnWidth = std::min(width, int(std::lround(windowWidth * place.scale)));
        place.drawnHeight = std::min(height, int(std::lround(windowHeight * place.scale)));
    }
    place.left = (width - place.drawnWidth) / 2;
    place.top = (height - place.drawnHeight) / 2;
    place.bottom = height - place.drawnHeight - place.top;
    return place;
}

PicturePoint pictureAt(const PicturePlace& place, int x, int y) {
    if (place.scale == 1)
        return {x - place.left, windowHeight - (y - place.top)};
    // The picture pixel under the middle of window pixel (x, y).
    const auto across = [](int offset, int drawn, int full) { return int(std::floor((offset + 0.5) * full / drawn)); };
    return {across(x - place.left, place.drawnWidth, windowWidth),
            windowHeight - across(y - place.top, place.drawnHeight, windowHeight)};
}
