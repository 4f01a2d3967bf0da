/*
 * Turns unit faces that share a facing into larger rectangles and records, for the four edges of
 * each, how the surface carries on beyond it. The faces are handled one plane at a time: a plane's
 * cells are marked in a mask, rectangles are grown from it greedily, and each is cleared from the
 * mask before the next is sought. Each finished rectangle then goes through the edge step, the
 * only place where the world is consulted through `look`. Nothing is kept between calls.
 */
#include "culling/occluders.h"

#include <algorithm>

namespace {

// Fills in occluder.edges one unit edge at a time, from the face's cell on
// the edge, the cell beyond it and the cell above that (toward the facing).
void joinEdges(Occluder& occluder, int plane, const std::function<CellLook(int, int, int)>& look) {
    // OcclusionPicture::add derives u and v by the same rotation, so the two must change together
    // or the edge bits would be read for the wrong sides.
    const int axis = axisOf(occluder.facing), u = (axis + 1) % 3, v = (axis + 2) % 3;
    const int up = towardPlus(occluder.facing) ? 1 : -1;
    const float lo[3] = {occluder.area.min.x, occluder.area.min.y, occluder.area.min.z};
    const float hi[3] = {occluder.area.max.x, occluder.area.max.y, occluder.area.max.z};
    // The box's maximum is one past the last cell: a span from 3 to 5 covers cells 3 and 4.
    const int u0 = int(lo[u]), u1 = int(hi[u]) - 1, v0 = int(lo[v]), v1 = int(hi[v]) - 1;
    const int outward[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}; // in (u, v), edge by edge
    for (int e = 0; e < 4; ++e) {
        // Starts with every promise and only takes away, since a bit must hold at each unit of the
        // edge; once none is left the walk stops.
        std::uint8_t joins = JoinedAlways | JoinedSeenFromBeyond | JoinedSeenFromWithin;
        const int length = outward[e][0] != 0 ? v1 - v0 + 1 : u1 - u0 + 1;
        for (int k = 0; k < length && joins != 0; ++k) {
            int face[3];
            face[axis] = plane;
            face[u] = outward[e][0] > 0 ? u1 : outward[e][0] < 0 ? u0 : u0 + k;
            face[v] = outward[e][1] > 0 ? v1 : outward[e][1] < 0 ? v0 : v0 + k;
            int beyond[3] = {face[0], face[1], face[2]};
            beyond[u] += outward[e][0], beyond[v] += outward[e][1];
            int aboveBeyond[3] = {beyond[0], beyond[1], beyond[2]}, above[3] = {face[0], face[1], face[2]};
            aboveBeyond[axis] += up;
            above[axis] += up;
            const CellLook here = look(face[0], face[1], face[2]), over = look(above[0], above[1], above[2]);
            const CellLook next = look(beyond[0], beyond[1], beyond[2]);
            const CellLook nextUp = look(aboveBeyond[0], aboveBeyond[1], aboveBeyond[2]);
            // Only faces drawn for every eye in the open count: the next
            // cell's face in this plane, this cell's face round the edge, and
            // the face rising from the edge, of the block above the next cell.
            auto drawn = [](const CellLook& a, const CellLook& b) { return faceShown(a, b) == FaceShown::Always; };
            // The first argument owns the face, so swapping a pair would ask about the opposite
            // face.
            const bool flat = drawn(next, nextUp), away = drawn(here, next), rising = drawn(nextUp, over);
            if (!flat)
                joins &= std::uint8_t(~JoinedAlways);
            // A flat neighbour satisfies all three bits. With one unit flat and the next only
            // turning away, JoinedSeenFromBeyond alone survives.
            if (!flat && !away)
                joins &= std::uint8_t(~JoinedSeenFromBeyond);
            if (!flat && !rising)
                joins &= std::uint8_t(~JoinedSeenFromWithin);
        }
        occluder.edges[e] = joins;
    }
}

} // namespace

std::vector<Occluder> mergeFaces(Side facing, std::vector<std::array<int, 3>> cells,
                                 const std::function<CellLook(int, int, int)>& look) {
    const int axis = axisOf(facing), u = (axis + 1) % 3, v = (axis + 2) % 3;
    // By plane; faces in a single plane need no sorting.
    const bool onePlane =
        std::all_of(cells.begin(), cells.end(), [&](const auto& c) { return c[axis] == cells[0][axis]; });
    // Order within a plane doesn't matter, because the mask discards it.
    if (!onePlane)
        std::sort(cells.begin(), cells.end(), [&](const auto& a, const auto& b) { return a[axis] < b[axis]; });
    const int plus = towardPlus(facing);
    std::vector<Occluder> merged;
    std::vector<char> open;
    std::size_t first = 0;
    while (first < cells.size()) {
        std::size_t end = first;
        while (end < cells.size() && cells[end][axis] == cells[first][axis])
            ++end;
        // One plane: a mask over the plane's bounding rectangle, taken greedily.
        int u0 = cells[first][u], u1 = u0, v0 = cells[first][v], v1 = v0;
        for (std::size_t i = first; i < end; ++i) {
            u0 = std::min(u0, cells[i][u]), u1 = std::max(u1, cells[i][u]);
            v0 = std::min(v0, cells[i][v]), v1 = std::max(v1, cells[i][v]);
        }
        const int w = u1 - u0 + 1, h = v1 - v0 + 1;
        open.assign(std::size_t(w) * h, 0);
        // A cell listed twice sets the same mark, so duplicates add no rectangle.
        for (std::size_t i = first; i < end; ++i)
            open[std::size_t(cells[i][v] - v0) * w + (cells[i][u] - u0)] = 1;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                if (!open[std::size_t(row) * w + col])
                    continue;
                // Width is fixed first, then whole rows are added. With columns 0 to 2 marked in
                // row 0 and 0 to 1 in row 1, this gives a 3 by 1 rectangle, then a 2 by 1.
                int width = 1;
                while (col + width < w && open[std::size_t(row) * w + col + width])
                    ++width;
                int height = 1;
                auto rowFull = [&](int r) {
                    for (int c = col; c < col + width; ++c)
                        if (!open[std::size_t(r) * w + c])
                            return false;
                    return true;
                };
                while (row + height < h && rowFull(row + height))
                    ++height;
                for (int r = row; r < row + height; ++r)
                    for (int c = col; c < col + width; ++c)
                        open[std::size_t(r) * w + c] = 0;
                float lo[3], hi[3];
                // A face toward plus lies on the far side of its cell: cell 4 gives 5, or 4 when
                // facing the other way.
                lo[axis] = hi[axis] = float(cells[first][axis] + plus);
                lo[u] = float(u0 + col), hi[u] = float(u0 + col + width);
                lo[v] = float(v0 + row), hi[v] = float(v0 + row + height);
                Occluder occluder{Box(Vector(lo[0], lo[1], lo[2]), Vector(hi[0], hi[1], hi[2])), facing, {}};
                // Passes the cell's own coordinate, not the face's, because joinEdges looks up
                // cells.
                joinEdges(occluder, cells[first][axis], look);
                merged.push_back(occluder);
            }
        first = end;
    }
    return merged;
}
