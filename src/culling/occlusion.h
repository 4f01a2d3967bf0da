// What lies behind the ground: a coarse picture of the screen that records,
// for each square of 8 x 4 pixels, which pixel centres the faces already
// drawn cover and how far the eye sees there. A group of faces whose box
// lies beyond that at every pixel centre it may cover is hidden: the depth
// test would turn away every pixel of it, so it need not be drawn. No GL:
// the camera comes in as its clip matrix.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "culling/occluders.h"
#include "math/box.h"

// Of one row of a square of the picture, the pixel centres x0 + i (bit i,
// i < squareWidth) where an edge function ex x + ey y + c is positive,
// `start` being its value at x0.
std::uint32_t rowInside(float ex, float start);

class OcclusionPicture {
public:
    // The picture's squares, in window pixels: one bit per pixel centre.
    static constexpr int squareWidth = 8, squareHeight = 4;

    // Starts a frame: nothing drawn yet, seen from `eye` through the
    // column-major clip matrix `clip` (projection times model-view) in a
    // viewport of the given size.
    void begin(const Vector& eye, const float clip[16], int viewportWidth, int viewportHeight);
    // Records an occluder whose faces have just been drawn. One seen from
    // behind covers what it covers, its edges joining nothing; one reaching
    // too close to the eye is cut there.
    void add(const Occluder& occluder);
    // Whether nothing inside `box` can show: it is off the screen, or lies
    // beyond the recorded occluders at every pixel it may cover. A box
    // reaching close to the eye is never hidden, except a flat one (a
    // rectangle of faces) where it reaches only behind the near plane.
    bool hides(const Box& box) const;
    // A rectangle of window pixels, from (x0, y0) up to but not including (x1, y1).
    struct Area {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        void add(const Area& o) {
            if (o.empty())
                return;
            if (empty()) {
                *this = o;
                return;
            }
            x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0), x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
        }
    };
    // The pixels where something inside `box` may show, as one rectangle
    // around the squares where it does not lie beyond the recorded
    // occluders: none of its pixels outside it can pass the depth test.
    // Empty where hides(box). Squares inside `known` (shown already by
    // something else) are left out, as they cannot widen it. `behindAll`,
    // when given, tells whether it lies behind what is recorded wherever it
    // may cover, no square left out: recorded, it would add nothing.
    Area shownArea(const Box& box, const Area& known, bool* behindAll = nullptr) const;

private:
    struct Projected {
        float x, y;     // window pixels
        float inverseW; // 1 / distance along the view direction
    };
    // Distance along the view direction (clip w).
    float viewDepth(const Vector& p) const;
    // Where p, at view depth w (> 0), falls in the window.
    Projected projectAt(const Vector& p, float w) const;
    // False for a point nearer than the picture's nearest depth.
    bool project(const Vector& p, Projected& out) const;
    // 1 / w over a flat polygon's projected corners is a plane over the
    // window: its slopes per pixel, fitted through the widest triangle from
    // the first corner. False when no triangle is wider than `least`.
    static bool fitInverseW(const Projected* corner, int corners, float least, float& perX, float& perY);
    // The squares that a rectangle in window pixels reaches, clamped to the picture.
    struct Squares {
        int col0, col1, row0, row1;
    };
    Squares squaresUnder(float minX, float maxX, float minY, float maxY) const;
    // Calls visit(row, col) for the squares of `under`, tile by tile, but
    // for the tiles that skip(tile) gives up on; stops at the first visit
    // that returns false, and returns false then.
    template <typename Skip, typename Visit>
    bool eachSquare(const Squares& under, Skip skip, Visit visit) const;
    // What hides and shownArea share: the squares that `box` reaches, and
    // whether it lies behind what a tile or a square records, given to
    // use(squares, tileBehind(tile), behind(row, col)); or that the box
    // shows nowhere (off the screen, behind the near plane) or may show
    // anywhere (reaching too close to the eye), without a call.
    enum class Reach { nowhere, everywhere, squares };
    template <typename Use>
    Reach withSquaresShowing(const Box& box, Use use) const;

    // Of each square: which pixel centres recorded occluders cover, and the
    // depth past which nothing shows at them. While the faces covering it
    // all lie in one plane of the world (one face closing it alone, or
    // pieces of the ground), that plane tells the depth pixel by pixel: over
    // the window, 1 / w along it is a plane too.
    struct Square {
        std::uint32_t covered = 0;
        float depth = 0;
        bool onePlane = false;
        float inverseW = 0, inverseWPerX = 0, inverseWPerY = 0; // at pixel (x, y): inverseW + perX x + perY y
        Side facing = PosY;                                     // the plane's faces look toward facing
        float at = 0;                                           // and lie there along its axis
    };

    // Squares side by side, tileSize by tileSize: how many of a tile's
    // squares are closed, and a depth that none of them lies beyond. Boxes
    // behind a whole tile, and occluders behind it, need no look at its squares.
    static constexpr int tileSize = 8;
    struct Tile {
        int squares = 0, closed = 0;
        float depth = 0;
        bool allClosed() const { return closed == squares; }
    };
    Tile& tileOf(int row, int col) { return tiles[std::size_t(row / tileSize) * tileColumns + col / tileSize]; }

    float clip[16] = {};
    Vector eye;
    int width = 0, height = 0; // of the viewport, in pixels
    int columns = 0, rows = 0; // of squares
    std::vector<Square> squares;
    int tileColumns = 0, tileRows = 0;
    std::vector<Tile> tiles;
};
