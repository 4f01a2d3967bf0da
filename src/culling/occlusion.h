// What lies behind the ground: a coarse picture of the screen that records,
// for each square of 8 x 4 pixels, which pixel centres the faces already
// drawn cover and how far the eye sees there. A group of faces whose box
// lies beyond that at every pixel centre it may cover is hidden: the depth
// test would turn away every pixel of it, so it need not be drawn. No GL:
// the camera comes in as its clip matrix.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "culling/visibility.h"
#include "math/box.h"

// A rectangle of drawn faces in one plane, all looking toward `facing`:
// seen from the front, nothing behind it shows through.
struct Occluder {
    Box area; // flat along the axis of `facing`
    Side facing;
    // Whether every pixel centre just beyond each edge is sure to be
    // covered by another drawn face, bits of EdgeJoin. Edge i runs from
    // corner i to corner i + 1 of (low u, low v), (high u, low v), (high u,
    // high v), (low u, high v), u and v being the two axes after facing's
    // in x, y, z order.
    std::uint8_t edges[4] = {};
};

// Across the edge of a face, another drawn face may go on in the same plane,
// turn away (the same block's face round the edge) or turn up (the next
// block's face rising from the edge). One of them covers the pixel centres
// just beyond the edge when the eye sees it from the front: the one in the
// plane always, the one turning away from eyes beyond the edge, the one
// turning up from eyes within it. A bit is set when this holds all along
// the edge.
enum EdgeJoin : std::uint8_t { JoinedAlways = 1, JoinedSeenFromBeyond = 2, JoinedSeenFromWithin = 4 };

// What the mesh makes of a world cell: whether its block is drawn, whether
// it hides its neighbours' faces, and its block ID.
struct CellLook {
    bool drawn, opaque;
    int id;
};

// Which of a cell's faces the mesh holds, by what lies across the face.
enum class FaceShown {
    Never,      // the cell is not drawn, the neighbour hides the face, or both are one see-through type
    Always,     // toward air, or an opaque block toward a see-through one
    FromInside, // between two different see-through types (water against lava): only an eye among them sees it
};
// Between two cells of one see-through type (the inside of a pool) no face
// is drawn: both faces would lie in one plane and fight over its pixels.
constexpr FaceShown faceShown(const CellLook& cell, const CellLook& neighbour) {
    if (!cell.drawn || neighbour.opaque)
        return FaceShown::Never;
    if (!cell.opaque && neighbour.drawn)
        return cell.id == neighbour.id ? FaceShown::Never : FaceShown::FromInside;
    return FaceShown::Always;
}

// The faces looking toward `facing` of the cells listed (each one drawn),
// merged row by row into rectangles: a few large occluders instead of many
// unit squares. `look` tells what the world's cells are.
std::vector<Occluder> mergeFaces(Side facing, std::vector<std::array<int, 3>> cells,
                                 const std::function<CellLook(int, int, int)>& look);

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
        Side facing = PosY;                                      // the plane's faces look toward facing
        float at = 0;                                            // and lie there along its axis
    };

    float clip[16] = {};
    Vector eye;
    int width = 0, height = 0; // of the viewport, in pixels
    int columns = 0, rows = 0; // of squares
    std::vector<Square> squares;
};
