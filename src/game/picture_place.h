// Where the game's fixed 800 x 600 picture lies in its window. The window has
// that size wherever the desktop allows; where a window manager still imposes
// another (fullscreen, a tiling manager), the picture is drawn centred in it
// on black, and clicks are read through the same place. No GL.
#pragma once

struct PicturePlace {
    int width = 800, height = 600; // the window's size
    int left = 0, top = 0;         // the picture's top-left corner in window pixels (y downwards)
    int bottom = 0;                // its bottom edge above the window's, as GL counts (y upwards)
    bool fillsWindow() const { return width == 800 && height == 600; }
};

// The picture centred in a window of `width` x `height` pixels. In a window
// smaller than the picture it is cut off evenly on both sides.
PicturePlace placePicture(int width, int height);

// A point in the screens' coordinates: origin at the picture's bottom-left
// corner, y upwards.
struct PicturePoint {
    int x, y;
};
// Where window pixel (x, y) (GLUT's: origin top-left, y downwards) lies on the picture.
PicturePoint pictureAt(const PicturePlace& place, int x, int y);
