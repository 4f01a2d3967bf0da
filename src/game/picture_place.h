// Where the game's 800 x 600 picture lies in its window. The window has that
// size wherever the desktop allows; where a window manager still imposes
// another, the picture is kept whole: scaled down evenly to fit a window
// smaller either way, centred at its own size on black in a larger one.
// Clicks are read through the same place. No GL.
#pragma once

struct PicturePlace {
    int width = 800, height = 600;           // the window's size
    int left = 0, top = 0;                   // the picture's top-left corner in window pixels (y downwards)
    int bottom = 0;                          // its bottom edge above the window's, as GL counts (y upwards)
    int drawnWidth = 800, drawnHeight = 600; // its size in window pixels
    double scale = 1;                        // window pixels per picture pixel: 1, or less in a small window
    bool fillsWindow() const { return width == drawnWidth && height == drawnHeight; }
};

// The picture in a window of `width` x `height` pixels: at its own size and
// centred when the window is as large or larger both ways; otherwise scaled
// by the smaller of the two ratios, so that it fits whole, and centred.
PicturePlace placePicture(int width, int height);

// A point in the screens' coordinates: origin at the picture's bottom-left
// corner, y upwards.
struct PicturePoint {
    int x, y;
};
// Where window pixel (x, y) (GLUT's: origin top-left, y downwards) lies on the picture.
PicturePoint pictureAt(const PicturePlace& place, int x, int y);
