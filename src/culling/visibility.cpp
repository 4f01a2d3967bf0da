/*
 * Turns the cells of a chunk into links between its sides, then walks from chunk to chunk across
 * those links to list what an eye may see. linkSides flood-fills the open cells once per chunk;
 * searchVisibleChunks takes the finished links of the whole grid and runs a breadth-first search,
 * pruned by the view volume and by direction. Both it and sortNearestFirst place the eye with
 * chunkAlong, so they agree on its chunk even when it stands outside the world.
 */
#include "culling/visibility.h"

#include <algorithm>
#include <cstdlib>


// Rows follow the order of Side, which indexes them; opposite sides are neighbours, as opposite()
// flips the lowest bit.
const int sideStep[sideCount][3] = {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};

SideLinks SideLinks::everything() {
    SideLinks all;
    // 6 x 6 pairs fill the low 36 bits. The rest stay zero, since == compares the whole word.
    all.bits = (std::uint64_t(1) << (sideCount * sideCount)) - 1;
    return all;
}

SideLinks linkSides(const SightBlockers& blockers) {
    std::array<bool, cellsPerChunk> done; // blocking, or already in a region
    for (int i = 0; i < cellsPerChunk; ++i)
        done[i] = blockers[i];
    // A cell is marked done when pushed, not when popped, so it enters once at most and the stack
    // cannot outgrow the chunk. Cell numbers must fit 16 bits.
    std::array<std::uint16_t, cellsPerChunk> pending;
    SideLinks links;
    const int last = chunkSize - 1;
    for (int start = 0; start < cellsPerChunk; ++start) {
        if (done[start])
            continue;
        done[start] = true;
        int count = 0;
        pending[count++] = std::uint16_t(start);
        unsigned touched = 0; // one bit per side the region reaches
        while (count > 0) {
            const int cell = pending[--count];
            // Must undo cellIndex: x slowest, z fastest.
            const int l[3] = {cell / (chunkSize * chunkSize), cell / chunkSize % chunkSize, cell % chunkSize};
            for (int s = 0; s < sideCount; ++s) {
                int n[3] = {l[0], l[1], l[2]};
                bool inside = true;
                for (int a = 0; a < 3; ++a) {
                    n[a] += sideStep[s][a];
                    inside = inside && n[a] >= 0 && n[a] <= last;
                }
                if (!inside) {
                    touched |= 1u << s;
                    continue;
                }
                const int next = cellIndex(n[0], n[1], n[2]);
                if (!done[next]) {
                    done[next] = true;
                    pending[count++] = std::uint16_t(next);
                }
            }
        }
        // A region reaching PosY and PosX has bits 0 and 4 set: it links the two to each other and
        // each to itself. One enclosed in the chunk links nothing.
        for (int a = 0; a < sideCount; ++a)
            for (int b = 0; b < sideCount; ++b)
                if ((touched >> a & 1u) && (touched >> b & 1u))
                    links.link(Side(a), Side(b));
    }
    return links;
}

bool facesEye(Side facing, float plane, const Vector& eye) {
    constexpr float edgeOn = 0.01f;
    const float at = along(eye, axisOf(facing));
    // For PosX faces at plane 5, an eye at x = 4.995 still counts, one at 4.98 does not.
    return towardPlus(facing) ? at > plane - edgeOn : at < plane + edgeOn;
}

namespace {

// The eye's chunk along one axis; -1 and chunksPerAxis stand for anywhere outside.
int chunkAlong(float v) {
    if (!(v >= 0)) // also NaN
        return -1;
    if (v >= float(worldSize))
        return chunksPerAxis;
    // Past the checks above v is in range, so the cast is defined and truncating rounds down.
    return int(v) / chunkSize;
}

bool inGrid(const ChunkCoords& c) {
    return c.x >= 0 && c.x < chunksPerAxis && c.y >= 0 && c.y < chunksPerAxis && c.z >= 0 && c.z < chunksPerAxis;
}

Box boundsOf(const ChunkCoords& c) { return Box::cell(c.x, c.y, c.z).scaled(float(chunkSize)); }

} // namespace

void searchVisibleChunks(const Vector& eye, const Frustum& view, const ChunkLinks& links,
                         std::vector<ChunkCoords>& order) {
    order.clear();
    const int eyeChunk[3] = {chunkAlong(eye.x), chunkAlong(eye.y), chunkAlong(eye.z)};
    // A line of sight moves along each axis only away from the eye's chunk.
    auto away = [&](const ChunkCoords& from, Side s) {
        const int axis = axisOf(s);
        const int at = axis == 0 ? from.x : axis == 1 ? from.y : from.z;
        // With the eye in chunk 2, a step from 3 to 4 passes (2 > 1) and one from 3 to 2 fails;
        // from 2 itself both directions pass.
        return std::abs(at + sideStep[s][axis] - eyeChunk[axis]) > std::abs(at - eyeChunk[axis]);
    };
    auto mayBeSeen = [&](const ChunkCoords& c) {
        const Box box = boundsOf(c);
        return view.mayContain(box) || box.grown(nearReach).contains(eye);
    };

    struct Visit {
        ChunkCoords chunk;
        int side; // the side it was entered by, or -1 for the eye's own chunk
    };
    // Each entry queued sets a side bit that was clear, so six per chunk, and one for the start,
    // is the most it ever holds.
    std::array<Visit, chunkCount * sideCount + 1> queue;
    std::array<std::uint8_t, chunkCount> enteredBy{}; // bit per side; bit 7: listed
    constexpr std::uint8_t listed = 0x80;
    int head = 0, tail = 0;
    auto enter = [&](const ChunkCoords& c, int side) {
        std::uint8_t& seen = enteredBy[chunkNumber(c.x, c.y, c.z)];
        // The eye's own chunk takes all the side bits at once, so it is never entered again.
        const std::uint8_t bit = std::uint8_t(side < 0 ? 0x7Fu : 1u << side);
        if ((seen & bit) == bit)
            return;
        seen |= bit;
        // A chunk may be queued once per side, because each way in can open other ways out, but it
        // is listed only the first time.
        if (!(seen & listed)) {
            seen |= listed;
            order.push_back(c);
        }
        queue[tail++] = {c, side};
    };
    auto step = [](const ChunkCoords& c, Side s) {
        return ChunkCoords{c.x + sideStep[s][0], c.y + sideStep[s][1], c.z + sideStep[s][2]};
    };

    const ChunkCoords start{eyeChunk[0], eyeChunk[1], eyeChunk[2]};
    if (inGrid(start))
        enter(start, -1);
    else // from outside, sight enters through the sides of the world that face the eye
        for (int cx = 0; cx < chunksPerAxis; ++cx)
            for (int cy = 0; cy < chunksPerAxis; ++cy)
                for (int cz = 0; cz < chunksPerAxis; ++cz) {
                    const ChunkCoords c{cx, cy, cz};
                    for (int s = 0; s < sideCount; ++s) {
                        const ChunkCoords outside = step(c, Side(s));
                        // For an eye at x below 0 (chunk -1), stepping from -1 into chunk 0 leads
                        // away from it, so sight enters there; stepping in from the far end leads
                        // back and is refused.
                        if (!inGrid(outside) && away(outside, opposite(Side(s))) && mayBeSeen(c))
                            enter(c, s);
                    }
                }

    while (head < tail) {
        const Visit visit = queue[head++];
        const SideLinks& through = links[chunkNumber(visit.chunk.x, visit.chunk.y, visit.chunk.z)];
        for (int s = 0; s < sideCount; ++s) {
            const Side out = Side(s);
            // The eye's chunk is left by any side: its links do not tell which of its regions the
            // eye is in.
            if (visit.side >= 0 && !through.linked(Side(visit.side), out))
                continue;
            const ChunkCoords next = step(visit.chunk, out);
            if (inGrid(next) && away(visit.chunk, out) && mayBeSeen(next))
                enter(next, opposite(out));
        }
    }
}

void sortNearestFirst(const Vector& eye, std::vector<ChunkCoords>& chunks) {
    const int ex = chunkAlong(eye.x), ey = chunkAlong(eye.y), ez = chunkAlong(eye.z);
    auto key = [&](const ChunkCoords& c) {
        const int steps = std::abs(c.x - ex) + std::abs(c.y - ey) + std::abs(c.z - ez);
        // chunkNumber stays below chunkCount, so it only breaks ties between equal step counts.
        // Different chunks never share a key, which makes the result independent of the order they
        // came in.
        return steps * chunkCount + chunkNumber(c.x, c.y, c.z);
    };
    std::sort(chunks.begin(), chunks.end(),
              [&](const ChunkCoords& a, const ChunkCoords& b) { return key(a) < key(b); });
}
