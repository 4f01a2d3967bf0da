// Which chunks the eye can see into, without GL: how the six sides of a chunk
// open onto one another through cells that do not block sight, and the search
// from the eye's chunk through those openings that orders the chunks front to back.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "culling/frustum.h"
#include "math/box.h"
#include "math/vector.h"
#include "world/grid.h"

// The sides of a chunk (and the faces of a block) in the mesh's face order.
enum Side { PosY, NegY, PosZ, NegZ, PosX, NegX };
constexpr int sideCount = 6;
constexpr Side opposite(Side s) { return Side(int(s) ^ 1); }
// The axis a side lies across (0 x, 1 y, 2 z), and whether it is the side
// toward greater coordinates along it.
constexpr int axisOf(Side s) { return s == PosX || s == NegX ? 0 : s == PosY || s == NegY ? 1 : 2; }
constexpr bool towardPlus(Side s) { return s == PosX || s == PosY || s == PosZ; }
// A point's coordinate along an axis of axisOf.
inline float along(const Vector& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
// One step across each side, in chunks or cells: {dx, dy, dz}.
extern const int sideStep[sideCount][3];

// Which pairs of a chunk's sides are joined by a path of face-adjacent cells
// that do not block sight. A side is linked to itself when any of its cells is open.
class SideLinks {
public:
    bool linked(Side a, Side b) const { return (bits >> (a * sideCount + b)) & 1u; }
    void link(Side a, Side b) {
        bits |= (std::uint64_t(1) << (a * sideCount + b)) | (std::uint64_t(1) << (b * sideCount + a));
    }
    static SideLinks everything();
    bool operator==(const SideLinks& o) const { return bits == o.bits; }
    bool operator!=(const SideLinks& o) const { return bits != o.bits; }

private:
    std::uint64_t bits = 0;
};

// One bit per cell of a chunk, in cellIndex order: set where the cell blocks sight.
using SightBlockers = std::bitset<cellsPerChunk>;

// A flood fill over the open cells: every pair of sides that one open region touches is linked.
SideLinks linkSides(const SightBlockers& blockers);

// Beyond the near plane's corners (0.14 from the eye with the game's camera):
// what lies this close to the eye may be crossed by a line of sight before
// the view volume begins.
constexpr float nearReach = 0.25f;

// Whether faces looking toward `facing` that lie in the plane at `plane`
// (a coordinate along the facing's axis) may turn their front to the eye:
// faces looking toward +x from greater x, and so on. Faces seen edge-on
// count, as the rasteriser may let them cover a pixel, and so do faces a
// hair behind: the eye is worked out from the camera's matrices, which
// leaves it a rounding error off the plane it stands in.
bool facesEye(Side facing, float plane, const Vector& eye);

struct ChunkCoords {
    int x = 0, y = 0, z = 0;
    bool operator==(const ChunkCoords& o) const { return x == o.x && y == o.y && z == o.z; }
};

constexpr int chunkCount = chunksPerAxis * chunksPerAxis * chunksPerAxis;
constexpr int chunkNumber(int cx, int cy, int cz) { return (cx * chunksPerAxis + cy) * chunksPerAxis + cz; }
using ChunkLinks = std::array<SideLinks, chunkCount>; // indexed by chunkNumber

// The chunks that a perspective eye at `eye` may see something of, nearest
// first. A chunk is listed when a path of chunks leads to it from the eye's
// chunk (or, for an eye outside the world, from the outside), each chunk on
// the path inside the view volume, each step leaving its chunk through a side
// linked to the side it came in by, and no step going back toward the eye
// along any axis: the chunks a straight line of sight can pass through.
// Assumes the view starts in open cells: the eye and its near plane are in
// cells that block no sight. Reuses `order`'s storage.
void searchVisibleChunks(const Vector& eye, const Frustum& view, const ChunkLinks& links,
                         std::vector<ChunkCoords>& order);

// Orders chunks by how many chunk steps they lie from the eye's chunk, then
// in grid order (x slowest): nearest first, and the same order for the same
// chunks however they were found.
void sortNearestFirst(const Vector& eye, std::vector<ChunkCoords>& chunks);
