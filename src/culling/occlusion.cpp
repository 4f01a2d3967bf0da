#include "culling/occlusion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Closer than this (in view depth) the near plane may cut a face away, so
// nothing there is recorded as covering, and no box reaching there is hidden.
constexpr float nearestDepth = 0.2f;
// A little short of the camera's near plane (0.1): nothing nearer is drawn.
constexpr float nearPlaneCut = 0.099f;

// How much further than an occluder a box must lie to count as behind it:
// far more than the depth buffer can tell apart at the world's distances.
float depthMargin(float depth) { return 0.01f + 0.001f * depth; }

constexpr std::uint32_t everyPixel = 0xFFFFFFFFu;
static_assert(OcclusionPicture::squareWidth * OcclusionPicture::squareHeight == 32, "a bit per pixel");

// How far inside an occluder's edge a pixel centre must lie to count as
// covered, in pixels: well beyond the rasteriser's sub-pixel rounding.
constexpr float edgeMargin = 1.0f / 128;
// Where two faces meet, a centre on the very edge may be counted by either.
constexpr float joinTolerance = 1.0f / 1024;

} // namespace

namespace {

constexpr std::uint32_t wholeRow = (1u << OcclusionPicture::squareWidth) - 1;

// The pixel centres x0 + i of a row inside an edge that crosses the row at
// x0 + crossing: beyond it when the edge function grows along x (`rising`),
// before it otherwise.
std::uint32_t rowInsideFrom(bool rising, float crossing) {
    constexpr int width = OcclusionPicture::squareWidth;
    if (!(crossing == crossing))
        return 0;
    if (rising) {
        const int first = crossing < -1 ? 0 : crossing >= float(width) ? width : int(std::floor(crossing)) + 1;
        return (wholeRow << first) & wholeRow;
    }
    const int past = crossing > float(width) ? width : crossing <= 0 ? 0 : int(std::ceil(crossing));
    return wholeRow >> (width - past);
}

} // namespace

// A run of them: found by where the edge crosses the row.
std::uint32_t rowInside(float ex, float start) {
    if (ex == 0)
        return start > 0 ? wholeRow : 0;
    return rowInsideFrom(ex > 0, -start / ex); // inside beyond the crossing (ex > 0) or before it (ex < 0)
}

void OcclusionPicture::begin(const Vector& eye_, const float clip_[16], int viewportWidth, int viewportHeight) {
    eye = eye_;
    std::copy(clip_, clip_ + 16, clip);
    width = std::max(1, viewportWidth);
    height = std::max(1, viewportHeight);
    columns = (width + squareWidth - 1) / squareWidth;
    rows = (height + squareHeight - 1) / squareHeight;
    squares.assign(std::size_t(columns) * rows, Square());
    // Squares along the right and top edges have pixels outside the
    // viewport: nothing shows there, so they count as covered.
    auto outsideBits = [&](int col, int row) {
        std::uint32_t outside = 0;
        for (int j = 0; j < squareHeight; ++j)
            for (int i = 0; i < squareWidth; ++i)
                if (col * squareWidth + i >= width || row * squareHeight + j >= height)
                    outside |= 1u << (j * squareWidth + i);
        return outside;
    };
    for (int row = 0; row < rows; ++row)
        squares[std::size_t(row) * columns + columns - 1].covered = outsideBits(columns - 1, row);
    for (int col = 0; col < columns; ++col)
        squares[std::size_t(rows - 1) * columns + col].covered = outsideBits(col, rows - 1);
    tileColumns = (columns + tileSize - 1) / tileSize;
    tileRows = (rows + tileSize - 1) / tileSize;
    tiles.assign(std::size_t(tileColumns) * tileRows, Tile());
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col)
            ++tileOf(row, col).squares;
}

template <typename Skip, typename Visit>
bool OcclusionPicture::eachSquare(const Squares& under, Skip skip, Visit visit) const {
    for (int tileRow = under.row0 / tileSize; tileRow <= under.row1 / tileSize; ++tileRow)
        for (int tileCol = under.col0 / tileSize; tileCol <= under.col1 / tileSize; ++tileCol) {
            if (skip(tiles[std::size_t(tileRow) * tileColumns + tileCol], tileRow, tileCol))
                continue;
            const int row0 = std::max(under.row0, tileRow * tileSize),
                      row1 = std::min(under.row1, tileRow * tileSize + tileSize - 1);
            const int col0 = std::max(under.col0, tileCol * tileSize),
                      col1 = std::min(under.col1, tileCol * tileSize + tileSize - 1);
            for (int row = row0; row <= row1; ++row)
                for (int col = col0; col <= col1; ++col)
                    if (!visit(row, col))
                        return false;
        }
    return true;
}

OcclusionPicture::Squares OcclusionPicture::squaresUnder(float minX, float maxX, float minY, float maxY) const {
    return {std::max(0, int(std::floor(minX / squareWidth))),
            std::min(columns - 1, int(std::floor(maxX / squareWidth))),
            std::max(0, int(std::floor(minY / squareHeight))),
            std::min(rows - 1, int(std::floor(maxY / squareHeight)))};
}

float OcclusionPicture::viewDepth(const Vector& p) const {
    return clip[3] * p.x + clip[7] * p.y + clip[11] * p.z + clip[15];
}

OcclusionPicture::Projected OcclusionPicture::projectAt(const Vector& p, float w) const {
    const float x = clip[0] * p.x + clip[4] * p.y + clip[8] * p.z + clip[12];
    const float y = clip[1] * p.x + clip[5] * p.y + clip[9] * p.z + clip[13];
    return {(x / w + 1) * 0.5f * float(width), (y / w + 1) * 0.5f * float(height), 1 / w};
}

bool OcclusionPicture::project(const Vector& p, Projected& out) const {
    const float w = viewDepth(p);
    if (!(w >= nearestDepth))
        return false;
    out = projectAt(p, w);
    return true;
}

bool OcclusionPicture::fitInverseW(const Projected* corner, int corners, float least, float& perX, float& perY) {
    int second = 1;
    float widest = 0;
    for (int i = 1; i + 1 < corners; ++i) {
        const float twice = std::fabs((corner[i].x - corner[0].x) * (corner[i + 1].y - corner[0].y) -
                                      (corner[i + 1].x - corner[0].x) * (corner[i].y - corner[0].y));
        if (twice > widest)
            widest = twice, second = i;
    }
    const Projected &p0 = corner[0], &p1 = corner[second], &p2 = corner[second + 1];
    const float det = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (!(std::fabs(det) > least))
        return false;
    perX = ((p1.inverseW - p0.inverseW) * (p2.y - p0.y) - (p2.inverseW - p0.inverseW) * (p1.y - p0.y)) / det;
    perY = ((p2.inverseW - p0.inverseW) * (p1.x - p0.x) - (p1.inverseW - p0.inverseW) * (p2.x - p0.x)) / det;
    return true;
}

void OcclusionPicture::add(const Occluder& o) {
    const int axis = axisOf(o.facing), u = (axis + 1) % 3, v = (axis + 2) % 3;
    const float lo[3] = {o.area.min.x, o.area.min.y, o.area.min.z};
    const float hi[3] = {o.area.max.x, o.area.max.y, o.area.max.z};
    const float eyeAt[3] = {eye.x, eye.y, eye.z};
    const bool plus = towardPlus(o.facing);
    // Seen from behind (drawn only for an eye among see-through blocks), a
    // face covers what it covers, but the faces round its edges are no help.
    const bool fromBehind = plus ? !(eyeAt[axis] > lo[axis]) : !(eyeAt[axis] < lo[axis]);
    // The rectangle's corners, cut where it comes closer to the eye than
    // nearestDepth: the part beyond still covers what lies behind it.
    Vector rectangle[4];
    for (int i = 0; i < 4; ++i) {
        float p[3];
        p[axis] = lo[axis];
        p[u] = (i == 1 || i == 2) ? hi[u] : lo[u];
        p[v] = (i >= 2) ? hi[v] : lo[v];
        rectangle[i] = Vector(p[0], p[1], p[2]);
    }
    const float cutAt = nearestDepth * 1.01f; // so that rounding cannot leave a corner short of it
    // Where the surface goes on across an edge with a face the eye sees
    // from the front, that face covers every pixel centre beyond the edge
    // that this one leaves: such an edge needs no margin.
    bool joined[4];
    for (int e = 0; e < 4; ++e) {
        const int across = e % 2 == 0 ? v : u;
        const bool high = e == 1 || e == 2;
        const float at = high ? hi[across] : lo[across];
        const bool eyeBeyond = high ? eyeAt[across] > at : eyeAt[across] < at;
        const bool eyeWithin = high ? eyeAt[across] < at : eyeAt[across] > at;
        const std::uint8_t joins = fromBehind ? 0 : o.edges[e];
        joined[e] = (joins & JoinedAlways) || (eyeBeyond && (joins & JoinedSeenFromBeyond)) ||
                    (eyeWithin && (joins & JoinedSeenFromWithin));
    }
    Projected corner[6];
    bool joinedAfter[6]; // the polygon's edge from corner i to corner i + 1
    int corners = 0;
    for (int i = 0; i < 4; ++i) {
        const Vector &a = rectangle[i], &b = rectangle[(i + 1) % 4];
        const float da = viewDepth(a), db = viewDepth(b);
        if (da >= cutAt) {
            joinedAfter[corners] = joined[i];
            if (!project(a, corner[corners++]))
                return;
        }
        if ((da >= cutAt) != (db >= cutAt)) {
            const float t = (cutAt - da) / (db - da);
            joinedAfter[corners] = da < cutAt && joined[i]; // else the cut itself comes next
            if (!project(a + (b - a) * t, corner[corners++]))
                return;
        }
    }
    if (corners < 3)
        return;
    float area = 0;
    for (int i = 0; i < corners; ++i) {
        const Projected &a = corner[i], &b = corner[(i + 1) % corners];
        area += a.x * b.y - b.x * a.y;
    }
    if (!(std::fabs(area) > 1e-3f))
        return; // edge-on
    const float turn = area > 0 ? 1.0f : -1.0f;
    // Edge functions in pixels, positive inside.
    float edge[6][3];
    // Of each: the least and the most it grows from a square's first pixel
    // centre to the others, and where it crosses a row (x at y = 0 and per
    // unit of y), so that a square needs no more than one value of it.
    float edgeLeast[6], edgeMost[6], crossAt[6], crossPerY[6];
    for (int i = 0; i < corners; ++i) {
        const Projected &a = corner[i], &b = corner[(i + 1) % corners];
        float ex = turn * (a.y - b.y), ey = turn * (b.x - a.x);
        const float length = std::sqrt(ex * ex + ey * ey);
        if (!(length > 0))
            return;
        ex /= length, ey /= length;
        edge[i][0] = ex, edge[i][1] = ey;
        edge[i][2] = -(ex * a.x + ey * a.y) - (joinedAfter[i] ? -joinTolerance : edgeMargin);
        const float alongX = ex * float(squareWidth - 1), alongY = ey * float(squareHeight - 1);
        edgeLeast[i] = std::min(0.0f, alongX) + std::min(0.0f, alongY);
        edgeMost[i] = std::max(0.0f, alongX) + std::max(0.0f, alongY);
        crossAt[i] = ex != 0 ? -edge[i][2] / ex : 0;
        crossPerY[i] = ex != 0 ? -ey / ex : 0;
    }
    float gx = 0, gy = 0;
    if (!fitInverseW(corner, corners, 1e-6f, gx, gy))
        return;
    const Projected& p0 = corner[0];
    const float inverseWAtOrigin = p0.inverseW - gx * p0.x - gy * p0.y;
    auto inverseWAt = [&](float x, float y) { return inverseWAtOrigin + gx * x + gy * y; };
    // Over a stretch of pixel centres from (x0, y0), 1 / w being a plane is
    // least and most at the corners its slopes give.
    auto leastInverseWFrom = [&](float x0, float y0, float spanX, float spanY) {
        return inverseWAt(x0, y0) + std::min(0.0f, gx * spanX) + std::min(0.0f, gy * spanY);
    };
    auto mostInverseWFrom = [&](float x0, float y0, float spanX, float spanY) {
        return inverseWAt(x0, y0) + std::max(0.0f, gx * spanX) + std::max(0.0f, gy * spanY);
    };

    float minX = corner[0].x, maxX = minX, minY = corner[0].y, maxY = minY;
    for (int i = 1; i < corners; ++i) {
        minX = std::min(minX, corner[i].x), maxX = std::max(maxX, corner[i].x);
        minY = std::min(minY, corner[i].y), maxY = std::max(maxY, corner[i].y);
    }
    const Squares under = squaresUnder(minX, maxX, minY, maxY);
    // Nowhere over a stretch of pixels does the rectangle lie nearer than
    // at the stretch's corners (1 / w being a plane): a tile or a square
    // already closed at least that near takes nothing from it (most of
    // them, the nearest faces being drawn first), and needs no further look.
    const auto closedNearer = [&](float closedAt, float x0, float y0, float spanX, float spanY) {
        const float most = mostInverseWFrom(x0, y0, spanX, spanY);
        return most > 0 && closedAt * most <= 1;
    };
    constexpr float tileWidth = float(tileSize * squareWidth), tileHeight = float(tileSize * squareHeight);
    eachSquare(
        under,
        [&](const Tile& tile, int tileRow, int tileCol) {
            const float x0 = float(tileCol) * tileWidth + 0.5f, y0 = float(tileRow) * tileHeight + 0.5f;
            return tile.allClosed() && closedNearer(tile.depth, x0, y0, tileWidth - 1, tileHeight - 1);
        },
        [&](int row, int col) {
            Square& square = squares[std::size_t(row) * columns + col];
            // The square's first pixel centre.
            const float x0 = float(col * squareWidth) + 0.5f, y0 = float(row * squareHeight) + 0.5f;
            // The furthest it lies anywhere over the square's pixel centres.
            const float leastInverseW = leastInverseWFrom(x0, y0, squareWidth - 1, squareHeight - 1);
            if (!(leastInverseW > 0))
                return true;
            // A square closed nearer than that takes nothing from it.
            if (square.covered == everyPixel && !(leastInverseW * square.depth > 1))
                return true;
            // Each edge at the square's four outermost pixel centres: positive
            // at all of them, the edge leaves the whole square inside; at
            // none, it covers no centre of it.
            unsigned crossing = 0; // a bit per edge that passes through the square
            bool touches = true;
            for (int e = 0; e < corners && touches; ++e) {
                const float* f = edge[e];
                const float first = f[0] * x0 + f[1] * y0 + f[2];
                touches = first + edgeMost[e] > 0;
                if (!(first + edgeLeast[e] > 0))
                    crossing |= 1u << e;
            }
            if (!touches || (crossing != 0 && square.covered == everyPixel)) // a closed square takes no more pieces
                return true;
            std::uint32_t covers = everyPixel;
            for (int e = 0; e < corners && covers != 0; ++e) {
                if (!(crossing >> e & 1u))
                    continue;
                const float* f = edge[e];
                std::uint32_t in = 0;
                for (int j = 0; j < squareHeight; ++j) {
                    const float y = y0 + float(j);
                    const std::uint32_t inRow = f[0] == 0 ? (f[1] * y + f[2] > 0 ? wholeRow : 0)
                                                          : rowInsideFrom(f[0] > 0, crossAt[e] + crossPerY[e] * y - x0);
                    in |= inRow << (j * squareWidth);
                }
                covers &= in;
            }
            const auto takePlane = [&] {
                square.onePlane = true;
                square.inverseW = p0.inverseW - gx * p0.x - gy * p0.y;
                square.inverseWPerX = gx, square.inverseWPerY = gy;
                square.facing = o.facing, square.at = lo[axis];
            };
            const bool wasClosed = square.covered == everyPixel;
            const float depth = 1 / leastInverseW;
            if (covers == everyPixel) {
                // Closes the square alone: at its own depth, or nearer than before.
                square.depth = depth;
                square.covered = everyPixel;
                takePlane();
            } else if (square.covered != everyPixel && covers != 0) {
                // Pieces together close it at the furthest of their depths,
                // or along their plane while they all lie in one.
                if (square.covered == 0)
                    takePlane();
                else if (square.facing != o.facing || square.at != lo[axis])
                    square.onePlane = false;
                square.covered |= covers;
                square.depth = std::max(square.depth, depth);
            }
            // A closed square only comes nearer: the tile's depth stays beyond it.
            if (!wasClosed && square.covered == everyPixel) {
                Tile& tile = tileOf(row, col);
                ++tile.closed;
                tile.depth = std::max(tile.depth, square.depth);
            }
            return true;
        });
}

template <typename Use>
OcclusionPicture::Reach OcclusionPicture::withSquaresShowing(const Box& box, Use use) const {
    const int flatAxis = box.min.x == box.max.x ? 0 : box.min.y == box.max.y ? 1 : box.min.z == box.max.z ? 2 : -1;
    // A flat box's corners in turn round it, cut where it passes the near
    // plane; any other box's eight, all in front of the nearest depth.
    Projected corner[8];
    int corners = 0;
    if (flatAxis >= 0) {
        const int u = flatAxis == 0 ? 2 : 1, v = flatAxis == 2 ? 2 : 4; // corner bits along its two axes
        const int round[4] = {0, u, u | v, v};
        Vector at[4];
        float w[4];
        for (int i = 0; i < 4; ++i) {
            const int k = round[i];
            at[i] = Vector((k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                           (k & 4) ? box.max.z : box.min.z);
            w[i] = viewDepth(at[i]);
        }
        const auto keep = [&](const Vector& p) {
            corner[corners++] = projectAt(p, std::max(nearPlaneCut, viewDepth(p)));
        };
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            if (w[i] >= nearPlaneCut)
                keep(at[i]);
            if ((w[i] >= nearPlaneCut) != (w[j] >= nearPlaneCut))
                keep(at[i] + (at[j] - at[i]) * ((nearPlaneCut - w[i]) / (w[j] - w[i])));
        }
        if (corners == 0)
            return Reach::nowhere; // wholly behind the near plane: never drawn
    } else {
        for (int i = 0; i < 8; ++i) {
            const Vector p((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                           (i & 4) ? box.max.z : box.min.z);
            if (!project(p, corner[corners++]))
                return Reach::everywhere;
        }
    }
    float minX = corner[0].x, maxX = minX, minY = corner[0].y, maxY = minY, nearest = 1 / corner[0].inverseW;
    for (int i = 1; i < corners; ++i) {
        minX = std::min(minX, corner[i].x), maxX = std::max(maxX, corner[i].x);
        minY = std::min(minY, corner[i].y), maxY = std::max(maxY, corner[i].y);
        nearest = std::min(nearest, 1 / corner[i].inverseW);
    }
    // A pixel and a little around what the corners give.
    minX -= 1, maxX += 1, minY -= 1, maxY += 1;
    if (maxX < 0 || minX > float(width) || maxY < 0 || minY > float(height))
        return Reach::nowhere;
    // Over a rectangle 1 / w is a plane over the window, fitted through the
    // widest corner triangle: a square then need only lie nearer than the
    // part of it there, not than its nearest corner.
    float gx = 0, gy = 0;
    const bool planar = flatAxis >= 0 && fitInverseW(corner, corners, 1e-3f, gx, gy);
    const Projected& p0 = corner[0];
    const Squares under = squaresUnder(minX, maxX, minY, maxY);
    // Most often: the box's nearest corner lies beyond the whole square, or a whole tile.
    const auto beyond = [nearest](float depth) { return nearest > depth + depthMargin(depth); };
    // Whether the box lies behind what square (row, col) records, wherever it may cover it.
    const auto behind = [&](int row, int col) {
        const Square& square = squares[std::size_t(row) * columns + col];
        if (square.covered == everyPixel && beyond(square.depth))
            return true;
        // The square's pixel centres that the box may cover: all must be.
        const float left = float(col * squareWidth), bottom = float(row * squareHeight);
        const int i0 = std::max(0, int(std::ceil(minX - left - 0.5f)));
        const int i1 = std::min(squareWidth - 1, int(std::floor(maxX - left - 0.5f)));
        const int j0 = std::max(0, int(std::ceil(minY - bottom - 0.5f)));
        const int j1 = std::min(squareHeight - 1, int(std::floor(maxY - bottom - 0.5f)));
        if (i0 > i1 || j0 > j1)
            return true;
        const std::uint32_t rowBits = ((2u << i1) - 1) & ~((1u << i0) - 1);
        std::uint32_t reach = 0;
        for (int j = j0; j <= j1; ++j)
            reach |= rowBits << (j * squareWidth);
        if ((reach & ~square.covered) != 0)
            return false;
        // Over those pixel centres both 1 / w are planes (or constant):
        // the box lies behind at all of them when it does at the four
        // outermost.
        const float xs[2] = {left + 0.5f + float(i0), left + 0.5f + float(i1)};
        const float ys[2] = {bottom + 0.5f + float(j0), bottom + 0.5f + float(j1)};
        float shown[4], mostShown = 0;
        for (int k = 0; k < 4; ++k) {
            shown[k] = square.onePlane
                           ? square.inverseW + square.inverseWPerX * xs[k & 1] + square.inverseWPerY * ys[k >> 1]
                           : 1 / square.depth;
            mostShown = std::max(mostShown, shown[k]);
        }
        // depthMargin where it is least, so that the limit stays a plane.
        const float scale = 1 / (1.001f + 0.01f * mostShown);
        bool nearestBehind = true, planeBehind = planar;
        for (int k = 0; k < 4; ++k) {
            const float limit = shown[k] * scale;
            nearestBehind = nearestBehind && 1 / nearest < limit;
            planeBehind = planeBehind && p0.inverseW + gx * (xs[k & 1] - p0.x) + gy * (ys[k >> 1] - p0.y) < limit;
        }
        return nearestBehind || planeBehind;
    };
    const auto tileBehind = [&](const Tile& tile) { return tile.allClosed() && beyond(tile.depth); };
    use(under, tileBehind, behind);
    return Reach::squares;
}

bool OcclusionPicture::hides(const Box& box) const {
    bool shows = false;
    const Reach reach = withSquaresShowing(box, [&](const Squares& under, auto tileBehind, auto behind) {
        shows = !eachSquare(
            under, [&](const Tile& tile, int, int) { return tileBehind(tile); },
            [&](int row, int col) { return behind(row, col); });
    });
    return reach == Reach::nowhere || (reach == Reach::squares && !shows);
}

OcclusionPicture::Area OcclusionPicture::shownArea(const Box& box, const Area& known, bool* behindAll) const {
    Area area;
    bool leftOut = false; // a square inside `known`, not looked at
    const Reach reach = withSquaresShowing(box, [&](const Squares& under, auto tileBehind, auto behind) {
        // A square inside `known` cannot widen it: it need not be looked at.
        if (under.col0 * squareWidth >= known.x0 && (under.col1 + 1) * squareWidth <= known.x1 &&
            under.row0 * squareHeight >= known.y0 && (under.row1 + 1) * squareHeight <= known.y1) {
            leftOut = true;
            return;
        }
        const auto shows = [&](int row, int col) {
            if (col * squareWidth >= known.x0 && (col + 1) * squareWidth <= known.x1 &&
                row * squareHeight >= known.y0 && (row + 1) * squareHeight <= known.y1) {
                leftOut = true;
                return false;
            }
            return !tileBehind(tiles[std::size_t(row / tileSize) * tileColumns + col / tileSize]) && !behind(row, col);
        };
        const auto rowShows = [&](int row, int col0, int col1) {
            for (int col = col0; col <= col1; ++col)
                if (shows(row, col))
                    return true;
            return false;
        };
        const auto columnShows = [&](int col, int row0, int row1) {
            for (int row = row0; row <= row1; ++row)
                if (shows(row, col))
                    return true;
            return false;
        };
        // The rectangle shrinks from each side to the first row or column
        // where the box shows: mostly its own border, where it shows at all.
        int row0 = under.row0, row1 = under.row1, col0 = under.col0, col1 = under.col1;
        while (row0 <= row1 && !rowShows(row0, col0, col1))
            ++row0;
        if (row0 > row1)
            return;
        while (!rowShows(row1, col0, col1))
            --row1;
        while (!columnShows(col0, row0, row1))
            ++col0;
        while (!columnShows(col1, row0, row1))
            --col1;
        area = {col0 * squareWidth, row0 * squareHeight, std::min(width, (col1 + 1) * squareWidth),
                std::min(height, (row1 + 1) * squareHeight)};
    });
    if (behindAll)
        *behindAll = reach == Reach::nowhere || (reach == Reach::squares && area.empty() && !leftOut);
    return reach == Reach::everywhere ? Area{0, 0, width, height} : area;
}
