// Drawing the world; storing its cells needs no GL and lives in storage.cpp.
#include "world/world.h"

#include <algorithm>
#include <bitset>
#include <cmath>

#include <GL/gl.h>

#include "culling/frustum.h"
#include "culling/visibility.h"

World::World(int& slot, unsigned int& atlas) : World(BlockRegistry(slot, atlas)) {}

namespace {

// A chunk's parts by their centres' distance from the eye, nearest first
// (ties in part order); in part order without an eye.
void partsNearestFirst(const Chunk& chunk, const Vector* eye, int (&parts)[partsPerChunk]) {
    float distance[partsPerChunk] = {};
    for (int p = 0; p < partsPerChunk; ++p) {
        parts[p] = p;
        if (eye) {
            const Vector d = chunk.partBounds(p).center() - *eye;
            distance[p] = d.x * d.x + d.y * d.y + d.z * d.z;
        }
    }
    std::stable_sort(parts, parts + partsPerChunk, [&](int a, int b) { return distance[a] < distance[b]; });
}

} // namespace

void World::display(unsigned atlas) {
    for (auto& plane : chunks)
        for (auto& row : plane)
            for (auto& chunk : row)
                if (chunk->dirty)
                    chunk->updateDisplayList(*this, atlas);
                else if (chunk->occludersStale)
                    chunk->refreshOccluders(*this);
    drawn.chunks.clear();
    drawn.groups.clear();
    drawn.faces = 0;
    drawn.scissored = 0;
    drawn.lists = 0;
    drawn.recorded = 0;
    drawn.hiddenAlong = 0;
    float clip[16];
    currentClipMatrix(clip);
    const Frustum view = Frustum::fromClipMatrix(clip);
    Vector eye;
    const bool perspective = view.apex(eye);
    // Inside or against an opaque block, lines of sight start among blocks
    // and can pass through them to the backs of faces: then everything in
    // view is drawn. Among see-through blocks alone (swimming), nothing the
    // eye looks through blocks sight, and a face drawn still hides what lies
    // behind it, but the see-through blocks' faces show their backs.
    const Nearby near = perspective ? blocksAround(eye, nearReach) : Nearby{true, true};
    const bool open = !near.opaque;
    const bool backFaces = !(open && !near.seeThrough && cullBackFaces);
    // Among see-through blocks the faces turned away come in the same pass
    // as the others, nearest first, so that the surface seen from below
    // hides what lies beyond it.
    const bool anyFacing = open && near.seeThrough;
    const bool hideOccluded = open && cullOccluded;
    // Faces between two different see-through blocks lie behind the faces
    // those blocks show toward everything else, for every eye outside them.
    const bool insides = !(hideOccluded && !near.seeThrough);
    if (open && cullUnseenChunks) {
        ChunkLinks links;
        for (const auto& plane : chunks)
            for (const auto& row : plane)
                for (const auto& chunk : row)
                    links[chunkNumber(chunk->chunkX, chunk->chunkY, chunk->chunkZ)] = chunk->links;
        searchVisibleChunks(eye, view, links, seen);
    } else {
        seen.clear();
        for (const auto& plane : chunks)
            for (const auto& row : plane)
                for (const auto& chunk : row)
                    if (view.mayContain(chunk->bounds()))
                        seen.push_back({chunk->chunkX, chunk->chunkY, chunk->chunkZ});
    }
    GLint viewport[4] = {};
    GLint scissorBefore[4] = {};
    const bool scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
    const OcclusionPicture::Area everywhere{0, 0, 1 << 30, 1 << 30};
    OcclusionPicture::Area scissored{-1, -1, -1, -1}; // none yet: the first group sets the box
    const bool scissor = hideOccluded && scissorShownAreas;
    if (hideOccluded) {
        glGetIntegerv(GL_VIEWPORT, viewport);
        occlusion.begin(eye, clip, viewport[2], viewport[3]);
    }
    if (scissor) {
        glGetIntegerv(GL_SCISSOR_BOX, scissorBefore);
        glEnable(GL_SCISSOR_TEST);
    }
    // Within the viewport, and within the scissor box already set.
    const auto scissorTo = [&](const OcclusionPicture::Area& area) {
        if (!scissor ||
            (area.x0 == scissored.x0 && area.y0 == scissored.y0 && area.x1 == scissored.x1 && area.y1 == scissored.y1))
            return;
        scissored = area;
        int x0 = viewport[0] + std::max(0, area.x0), y0 = viewport[1] + std::max(0, area.y0);
        int x1 = viewport[0] + std::min(viewport[2], area.x1), y1 = viewport[1] + std::min(viewport[3], area.y1);
        if (scissorWasOn) {
            x0 = std::max(x0, scissorBefore[0]), y0 = std::max(y0, scissorBefore[1]);
            x1 = std::min(x1, scissorBefore[0] + scissorBefore[2]),
            y1 = std::min(y1, scissorBefore[1] + scissorBefore[3]);
        }
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    };
    // Culled or not, the chunks come nearest first, their parts nearest
    // first, and the faces turned toward the eye before all the others, so a
    // culled frame draws a part of the very sequence that the whole frame
    // draws: where two faces meet at one depth the one drawn first stays,
    // the same one both ways.
    if (perspective)
        sortNearestFirst(eye, seen);
    std::bitset<chunkCount> counted;
    std::size_t sinceFlush = 0;
    // The flush comes before the next list, not after the last one called:
    // a frame whose lists end there leaves its last batch to the swap,
    // which hands it over anyway, instead of waking the rasteriser's
    // threads once more for nothing.
    const auto countDrawn = [&](const ChunkCoords& c, int g, const OcclusionPicture::Area& area) {
        drawn.scissored +=
            scissor && (area.x0 > 0 || area.y0 > 0 || area.x1 < viewport[2] || area.y1 < viewport[3]) ? 1 : 0;
        if (!counted[chunkNumber(c.x, c.y, c.z)]) {
            counted.set(chunkNumber(c.x, c.y, c.z));
            drawn.chunks.push_back(c);
        }
        drawn.groups.push_back({c, g});
        drawn.faces += chunkAt(c).groups[g].quads;
        ++sinceFlush;
    };
    const auto beforeList = [&](const OcclusionPicture::Area& area) {
        if (groupsPerFlush > 0 && sinceFlush >= std::size_t(groupsPerFlush)) {
            glFlush();
            sinceFlush = 0;
        }
        scissorTo(area);
        ++drawn.lists;
    };
    const auto drawGroup = [&](const ChunkCoords& c, int g, const OcclusionPicture::Area& area) {
        beforeList(area);
        chunkAt(c).displayGroup(g);
        countDrawn(c, g, area);
    };
    // What of a group kept goes into the picture: its rectangles but those
    // wholly behind what is recorded already, which would add nothing.
    static std::vector<const Occluder*> recorded; // reused: frames are drawn one at a time
    // A group's box may show past the hills in front of it where none of
    // its faces does: its rectangles of faces, all of them hidden, hide it.
    // Drawn, its faces need no pixel outside the squares where one of its
    // rectangles shows: the scissor box leaves the rest to the rasteriser.
    const auto hidden = [&](const FaceGroup& group, OcclusionPicture::Area& shown) {
        shown = everywhere;
        recorded.clear();
        // A group of one rectangle is that rectangle: its box needs no test of its own.
        if (group.occluders.size() != 1 && occlusion.hides(group.bounds))
            return true;
        if (group.occluders.empty())
            return false;
        // Without the scissor boxes the same test decides, so that they
        // change nothing but the fragments made.
        shown = OcclusionPicture::Area();
        for (const Occluder& occluder : group.occluders) {
            bool behindAll = false;
            shown.add(occlusion.shownArea(occluder.area, shown, skipBehind ? &behindAll : nullptr));
            if (!behindAll)
                recorded.push_back(&occluder);
        }
        return shown.empty();
    };
    const int passes = backFaces && !anyFacing ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (const ChunkCoords& c : seen) {
            const Chunk& chunk = chunkAt(c);
            if (chunk.quadCount == 0)
                continue;
            if (insides && pass == passes - 1 && chunk.groups[insideGroup].quads > 0)
                drawGroup(c, insideGroup, everywhere);
            int parts[partsPerChunk];
            partsNearestFirst(chunk, perspective ? &eye : nullptr, parts);
            for (int part : parts) {
                // A part wholly behind what is drawn needs no look at its groups.
                if (chunk.parts[part].quads == 0 || (hideOccluded && occlusion.hides(chunk.parts[part].bounds)))
                    continue;
                for (int s = 0; s < sideCount; ++s) {
                    // The layers kept, each with where it may show; when they
                    // are all the layers with faces, the part's list of all
                    // of them draws them in one call, within one box round
                    // where any of them may show. What each layer records in
                    // the picture goes in before the next is tested, as when
                    // each is drawn before the next: the lists draw in that
                    // order, and only the picture needs it. A layer hidden
                    // behind what the picture records lies behind what the
                    // depth buffer holds by then, the layers kept before it
                    // included: drawn along in the part's list, every one of
                    // its fragments fails the depth test. A layer turned
                    // away, left to the other pass or to no pass, is never
                    // drawn along.
                    int kept[layersPerPart];
                    OcclusionPicture::Area shownOf[layersPerPart], together;
                    int keptCount = 0, withFaces = 0, hiddenCount = 0, hiddenFaces = 0;
                    for (int step = 0; step < layersPerPart; ++step) {
                        // Of faces looking toward +y, say, the highest come first.
                        const bool plus = towardPlus(Side(s));
                        const int layer = plus ? layersPerPart - 1 - step : step;
                        const FaceGroup& group = chunk.groups[groupOf(part, s, layer)];
                        if (group.quads == 0)
                            continue;
                        ++withFaces;
                        // Some face of the group may turn its front to the eye
                        // when the eye is beyond the furthest-back of its planes.
                        const Vector& back = plus ? group.bounds.min : group.bounds.max;
                        const float plane = along(back, axisOf(Side(s)));
                        const bool front = !perspective || facesEye(Side(s), plane, eye);
                        if (!anyFacing && front != (pass == 0))
                            continue;
                        OcclusionPicture::Area shown = everywhere;
                        if (hideOccluded && hidden(group, shown)) {
                            ++hiddenCount;
                            hiddenFaces += group.quads;
                            continue;
                        }
                        kept[keptCount] = groupOf(part, s, layer);
                        shownOf[keptCount++] = shown;
                        together.add(shown);
                        if (hideOccluded && pass == 0)
                            for (const Occluder* occluder : recorded) {
                                occlusion.add(*occluder);
                                ++drawn.recorded;
                            }
                    }
                    const bool allKept = keptCount == withFaces;
                    const bool restHidden = callLayersPastHidden && keptCount + hiddenCount == withFaces;
                    if (keptCount > 1 && (allKept || restHidden) && callLayersTogether) {
                        beforeList(together);
                        chunk.displayFacing(part, s);
                        drawn.hiddenAlong += allKept ? 0 : hiddenFaces;
                        for (int k = 0; k < keptCount; ++k)
                            countDrawn(c, kept[k], together);
                    } else
                        for (int k = 0; k < keptCount; ++k)
                            drawGroup(c, kept[k], shownOf[k]);
                }
            }
        }
    if (scissor) {
        glScissor(scissorBefore[0], scissorBefore[1], scissorBefore[2], scissorBefore[3]);
        if (!scissorWasOn)
            glDisable(GL_SCISSOR_TEST);
    }
}

World::Nearby World::blocksAround(const Vector& p, float reach) const {
    // Cells outside the world are air, so far-off points need no loop.
    auto cellAlong = [](float v) { return int(std::floor(std::fmax(-1.0f, std::fmin(float(worldSize), v)))); };
    const Box around = Box(p, p).grown(reach);
    const int x0 = cellAlong(around.min.x), x1 = cellAlong(around.max.x);
    const int y0 = cellAlong(around.min.y), y1 = cellAlong(around.max.y);
    const int z0 = cellAlong(around.min.z), z1 = cellAlong(around.max.z);
    Nearby near;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            for (int z = z0; z <= z1; ++z) {
                const Block& block = registry.get(getBlock(x, y, z));
                near.opaque = near.opaque || block.opaque;
                near.seeThrough = near.seeThrough || (block.visible && !block.opaque);
            }
    return near;
}

int World::rebuildDirtyChunks(unsigned atlas, int limit) {
    int rebuilt = 0;
    for (auto& plane : chunks)
        for (auto& row : plane)
            for (auto& chunk : row)
                if (chunk->dirty && rebuilt < limit) {
                    chunk->updateDisplayList(*this, atlas);
                    ++rebuilt;
                }
    return rebuilt;
}
