// Occluders: a group's faces merged into rectangles, each knowing where the
// faces round its edges go on, for the coarse picture of occlusion.h. What
// the mesh shows between two cells is decided here too, so that the mesh and
// the occluders' edges follow one rule. No GL.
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
